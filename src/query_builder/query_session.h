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
  long matchesCounted() const noexcept { return kount_hold; }

 private:
  // --- QUERY_EXP, the one value that outlives the call ---
  std::string queryExp() const;
  void setQueryExp(std::string text);

  // --- Builder (query_builder.cpp, condition_loop.cpp) ---
  // The index of the current table's field that the name (from FIELDS) is,
  // or -1 for a text of a caller's list that names no field.
  int tableField(std::string_view name) const;
  // Whether a query text can name it: a field whose name the expression
  // language reads as that field (not E-MAIL, nor the second of two names
  // alike in their first 10 characters); a caller's expression always.
  bool nameable(std::string_view name) const;
  void q_alt_bld();
  void q_say_con();
  void conditionLoop();
  std::string q_fld_get();
  std::string q_ops_get();
  std::string q_op_d();
  // fromEntry: called as the F2 key of the value entry, which it then ends.
  std::string q_alt_get(bool fromEntry);
  std::string q_curr_get();
  std::string qu_andor();
  // The value entry: fills compare_to, temp_val and condition; false when
  // it gives no condition (Esc after a refused date).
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
  // The validity probe: whether the text may become the current query, and
  // when a refusal needs more than the store's own message, its lines.
  struct Probe {
    bool accepted = false;
    std::vector<std::string> why;
  };
  Probe probe(std::string_view text);

  // --- Count and view (query_count_view.cpp) ---
  // The progress line after `records` records (the last one: always drawn);
  // false when the user stops the count.
  bool q_ctl_(std::uint32_t records, bool last);
  void viewMatches();
  std::string qview_r();

  void showViewPage(int startFld, int& maxInBox);

  Runtime& rt;

  // The field list, 1-based as the user sees it.
  int fld_count = 0;
  ArrayData fields;
  ArrayData field_desc;
  // Per-type lists: fld_count entries declared, the first *_knt set.
  ArrayData char_flds, char_desc;
  ArrayData num_flds, num_desc;
  ArrayData date_flds, date_desc;
  ArrayData log_flds, log_desc;
  int char_knt = 0, num_knt = 0, date_knt = 0, logic_knt = 0;
  // Operator tokens and their pick-list rows for the current field type.
  ArrayData operate, op_desc;

  std::string fieldname;   // left-hand side: a field or an arithmetic chain
  std::string fieldtype;   // its type letter
  std::string operator_;   // the operator token ("" for logical fields)
  Value compare_to;        // the value entry
  std::string condition;   // the condition text the value entry completed
  std::string temp_val;    // field picked with F2, else ""
  std::string and_or;      // connector in front of the next condition
  std::string oldquery;    // QUERY_EXP when the main menu was last shown
  std::string hold_query;  // QUERY_EXP before the condition being appended
  // What F3 typed into the value entry (keys) for the record's value (value,
  // as VAR2CHAR gives it), while the entry runs.
  struct Picked {
    bool typed = false;
    std::string keys;
    std::string value;
  } f3_pick;

  int oldarea = 0;
  std::string dbf_alias;
  long pre_q_rec = 0;
  std::string q_environ;
  int menuchoice = 1;
  long kount_hold = 0;

  bool inHotKey_ = false;         // F2/F3 never run inside themselves
  bool fieldsFromTable_ = true;   // no field list was passed
};

}  // namespace qd
