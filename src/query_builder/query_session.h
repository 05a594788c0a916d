// The state of one QUERY call and the routines that share it: the builder's
// menu and condition loop, the picks and the value entry, the query store
// (save, restore, edit) and the count and the view. Everything here lives for
// one call; only QUERY_EXP (a public memory variable) outlives it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.h"

namespace qd {

class Runtime;

class QuerySession {
 public:
  QuerySession(Runtime& rt, int fldCount, const ArrayData* fields, const ArrayData* fieldDesc);
  QuerySession(const QuerySession&) = delete;
  QuerySession& operator=(const QuerySession&) = delete;

  // The whole call: start, the main menu until Quit, Quit. Returns QUERY_EXP.
  std::string run();
  // "Count # records which match current Query" on its own, and the count
  // it found.
  void countMatches();
  long matchesCounted() const noexcept { return count_.matches; }

 private:
  // The fields offered by a pick list: the name a condition writes and the
  // row shown for it, in the order the user sees them (picks count from 1).
  struct FieldChoices {
    std::vector<std::string> names;
    ArrayData shown;
    void add(std::string name, Value row) {
      names.push_back(std::move(name));
      shown.push_back(std::move(row));
    }
  };
  // The builder's fields: all of them, and by type those that may be the
  // other side of a condition (F2).
  struct Fields {
    FieldChoices all;
    FieldChoices character, numeric, date, logical;
    bool fromTable = true;  // no list was passed: the current table's fields
    const FieldChoices& ofType(char type) const;
  };
  // What F3 typed into the value entry (keys) for the record's value (value,
  // as VAR2CHAR gives it), while the entry runs.
  struct Picked {
    bool typed = false;
    std::string keys;
    std::string value;
  };
  // The condition being built.
  struct Draft {
    std::string field;      // left-hand side: a field or an arithmetic chain
    char type = 0;          // its type: C N D L, M for a memo, 0 for none
    std::string op;         // the operator token ("" for logical fields)
    Value compareTo;        // the value entry
    std::string other;      // the field picked with F2, else ""
    std::string text;       // the condition text the value entry completed
    std::string connector;  // in front of the next condition
    Picked f3;
  };
  // Where the call started, put back at Quit.
  struct Start {
    int area = 0;
    std::string alias;
    long recno = 0;
    std::string environment;  // SAVE__ENV
  };
  // The builder's main menu.
  struct Menu {
    int choice = 1;
    std::string queryShown;  // QUERY_EXP when the menu was last shown
  };
  // The count of the matching records.
  struct CountView {
    long matches = 0;
  };

  // --- QUERY_EXP, the one value that outlives the call ---
  std::string queryExp() const;
  void setQueryExp(std::string text);

  // --- Builder (query_builder.cpp, condition_loop.cpp) ---
  // The index of the current table's field that the name (from the field
  // list) is, or -1 for a text of a caller's list that names no field.
  int tableField(std::string_view name) const;
  // Whether a query text can name it: a field whose name the expression
  // language reads as that field (not E-MAIL, nor the second of two names
  // alike in their first 10 characters); a caller's expression always.
  bool nameable(std::string_view name) const;
  void sortFieldsByType();
  void showQuery();
  void conditionLoop();
  std::string pickField();
  std::string pickOperator();
  // fromEntry: called as the F2 key of the value entry, which it then ends.
  std::string pickOtherField(bool fromEntry);
  // F3: types a value of the current record into the value entry.
  void typeCurrentValue();
  // The connector in front of the next condition, "" for DONE.
  std::string pickConnector();
  // The value entry: fills draft_.compareTo, .other and .text; false when it
  // gives no condition (Esc after a refused date).
  bool valueEntry();
  // The colour of the builder's windows (C_NORMCOL).
  std::string normColor() const;

  // --- Query store (query_store.cpp) ---
  void saveQuery();
  void restoreQuery();
  // The parts of save and restore that work on QUERIES.DBF in `area`, run
  // by onStore: false when the store failed (reported; the builder's area
  // selected again and the query as it was).
  bool onStore(int area, bool saving, const std::function<void()>& work);
  void saveInto(int area);
  // The pick of a stored query for this table: its text, or false.
  bool pickStored(int area, std::string& text);
  void editQuery();

  // --- Count and view (query_count_view.cpp) ---
  // The progress line after `records` records (the last one: always drawn);
  // false when the user stops the count.
  bool countProgress(std::uint32_t records, bool last);
  void viewMatches();
  void builderHelp();
  // The fields from `first` (1 upwards) that fit in the view's box; returns
  // the last one shown.
  int showViewPage(int first);

  Runtime& rt;
  Fields fields_;
  Draft draft_;
  Start start_;
  Menu menu_;
  CountView count_;
  bool inHotKey_ = false;  // F2/F3 never run inside themselves
};

}  // namespace qd
