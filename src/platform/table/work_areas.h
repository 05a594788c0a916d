// Tables (.DBF with .DBT or .FPT memo files of dBASE III, dBASE IV, FoxPro
// and Visual FoxPro, shown as dBASE III fields) and the numbered work areas
// they are opened in. Records are read in chunks; a table is never loaded
// whole. The user's data table is opened read-only and never written.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/errors.h"
#include "platform/value/value.h"

namespace qd {

struct FieldInfo {
  std::string name;  // upper case, at most 10 characters
  char type = 'C';   // C N D L M
  int len = 0;
  int dec = 0;
  int offset = 0;  // byte offset in the record (the delete flag is byte 0)
};

// What a field's bytes in the record are, for code that reads them in place
// instead of through Table::value(): the text of a character value, the
// digits of a number (blank, sign, point), the YYYYMMDD of a date, the
// letter of a logical. Other is every field whose bytes must be decoded by
// the table (memo pointers, binary numbers, translated texts): fast paths
// leave those to Table::value().
enum class FieldBytes : std::uint8_t { Other, Text, Digits, Dtos, Letter };
FieldBytes fieldBytes(const FieldInfo& f) noexcept;

// A code page 437 memo's text in UTF-8: its line ends stay line ends (CR LF
// as they are, a memo editor's soft return 141 10 as LF), tabs stay tabs,
// the upper half becomes its characters. The glyphs of the control bytes
// (♪◙) are for one-line fields only.
std::string cp437MemoUtf8(std::string_view text);

enum class OpenMode { ReadOnly, ReadWrite };

class Table {
 public:
  // Opens a .DBF (and its .DBT when the table has memo fields). Throws
  // OpenError (missing/unreadable file) or DatabaseError (damaged file).
  // `codePage`: the code page of its text as the user names it (else its
  // .cpg file, its header or 437 say it).
  static std::unique_ptr<Table> open(const std::string& path, OpenMode mode,
                                     std::optional<int> codePage = std::nullopt);
  // Creates an empty table, with its .DBT when a field is of type M.
  // ".DBF" is added when the name has no extension. Each file is written
  // beside its name, flushed and renamed into place (the .DBT first), so an
  // existing file of that name is replaced whole or not at all. An invalid
  // field list is a DatabaseError.
  static void create(const std::string& path, const std::vector<FieldInfo>& fields);
  // The empty structure-extended table: FIELD_NAME C10, FIELD_TYPE C1,
  // FIELD_LEN N3, FIELD_DEC N3.
  static void createStructureExtended(const std::string& path);
  // CREATE path FROM structurePath: one field per record of the structure
  // table (with its .DBT when a field is of type M). Field names are
  // upper-cased and cut to 10; D, L and M get their fixed widths. An invalid
  // structure (no fields, unknown type, width 0, ...) is a DatabaseError.
  static void createFromStructure(const std::string& path, const std::string& structurePath);
  virtual ~Table() = default;

  virtual const std::string& path() const noexcept = 0;
  virtual bool readOnly() const noexcept = 0;
  virtual const std::vector<FieldInfo>& fields() const noexcept = 0;
  // Case-insensitive, first 10 characters significant; -1 when absent.
  virtual int fieldIndex(std::string_view name) const noexcept = 0;

  virtual std::uint32_t recCount() const noexcept = 0;
  // Record number; recCount()+1 at end of table, 1 for an empty table.
  virtual std::uint32_t recNo() const noexcept = 0;
  virtual bool eof() const noexcept = 0;
  virtual bool bof() const noexcept = 0;
  virtual void goTop() = 0;
  virtual void goBottom() = 0;
  virtual void goTo(std::uint32_t recno) = 0;
  virtual void skip(long n = 1) = 0;
  virtual bool deleted() const noexcept = 0;

  // Field value of the current record (blank at eof): C with trailing blanks,
  // N with the field's width/decimals (blank is 0), D (blank is the empty
  // date), L (T t Y y are true), M as the memo text read from the .DBT.
  virtual Value value(int field) const = 0;
  // The field's bytes in the current record buffer (no copy, valid until the
  // record pointer moves): dBASE III text of the field's type, its texts in
  // the table's own code page, whatever layout the file stores (binary numbers,
  // date-times and memo pointers of FoxPro tables are shown as N, D and M
  // text, null fields as blanks), so a reader of these bytes may take them
  // as dBASE III text. A numeric field may hold asterisks: a value that
  // overflowed its width when written, no number (parseFieldNumber: NaN).
  virtual std::string_view raw(int field) const noexcept = 0;
  // True when the field of the current record holds null (Visual FoxPro's
  // nullable fields): raw() shows it blank, value() as the type's empty
  // value; a letter merges nothing for it, where a blank number would give 0.
  virtual bool isNull(int field) const noexcept;
  // The field's text (C or M) in UTF-8, from the characters the table
  // stores in its own code page; other fields: their raw() text.
  // A memo of code page 437 keeps its line ends (see cp437MemoUtf8).
  virtual std::string textUtf8(int field) const;
  // True when the table's text is of another code page than 437 (a table
  // the program only reads).
  virtual bool convertsText() const noexcept;
  // The code page the table stores its text in (65001: UTF-8).
  virtual int textCodePage() const noexcept;
  // What the user should be told once about the opened table ("" when
  // nothing): a file holding fewer records than its header counts is read
  // up to the last whole record and never written.
  virtual const std::string& openNotice() const noexcept;

  // The records held in memory from the current one on, laid out one after
  // the other (`count` records of `recordLen` bytes, the first being record
  // `recNo`), so a walk over the table can read them in place without a
  // call per record; goTo(recNo + count) then moves past them. Nothing is
  // held (count 0) at eof. The default holds the current record alone.
  struct RecordRun {
    const char* first = nullptr;
    std::uint32_t recNo = 0, count = 0, recordLen = 0;
  };
  virtual RecordRun heldRecords() const noexcept;
  // Reads records first .. first+count-1 (all within 1..recCount) into out,
  // laid out as heldRecords() lays them out (count x its recordLen bytes),
  // straight from the file: the record pointer
  // and the records held are left alone and nothing is shared, so several
  // threads may read apart ranges at once. Returns false, reading nothing,
  // when the table cannot (the default); a file cut short since it was
  // opened is a DatabaseError, as moving to such a record is.
  virtual bool readRecords(std::uint32_t first, std::uint32_t count, char* out) const;

  // Appends one record holding the given field values: memo blocks first,
  // then the record, then the header count, then fsync; done under an
  // advisory lock after re-reading the header, so two processes appending to
  // one table never overwrite each other. Leaves the table on the new record.
  virtual void append(const std::vector<std::pair<int, Value>>& values) = 0;
  void appendBlank() { append({}); }
  // Replaces one field of the current record and writes it at once (a memo
  // goes to new blocks at the end of the .DBT).
  virtual void replace(int field, const Value& v) = 0;
  // DELETE / RECALL: sets or clears the delete flag of the current record
  // and writes it at once, under the lock appends take. Nothing is packed:
  // record numbers stay. A table that cannot be written refuses it
  // (DatabaseError); so does the default, for tables that keep no flag.
  virtual void setDeleted(bool deleted);
};

class WorkAreas {
 public:
  static constexpr int kMaxAreas = 250;
  WorkAreas();
  ~WorkAreas();

  int current() const noexcept { return current_; }  // 1-based
  void select(int area);
  // Selects the area whose alias matches (case-insensitive); false when none.
  bool selectAlias(std::string_view alias);
  int areaOf(std::string_view alias) const noexcept;  // 0 when none
  int firstFree() const noexcept;                     // 0 when all are taken

  // Opens the table in the current area, closing what was open there. The
  // file is found whatever the case of its name; ".DBF" is added when the
  // name has no extension. The alias defaults to the base name in capitals.
  // `codePage`: the code page of its text as the user names it.
  void use(const std::string& path, std::string alias = {}, OpenMode mode = OpenMode::ReadOnly,
           std::optional<int> codePage = std::nullopt);
  void close(int area = 0);  // 0 means the current area
  void closeAll();

  Table* table(int area = 0) const noexcept;  // nullptr when the area is empty
  // Changes whenever a table is opened or closed in any area, so a cache
  // keyed by a Table* (compiled expressions keep field indexes) can tell a
  // new table from a closed one that had the same address.
  std::uint64_t generation() const noexcept { return generation_; }
  std::string alias(int area = 0) const;  // "" when the area is empty

  // LOCATE FOR cond: from the first record, the first one for which cond() is
  // true (left at eof when none). CONTINUE goes on from the next record.
  // Both work on the current area, which remembers its condition.
  bool locate(std::function<bool()> cond);
  bool continueLocate();
  bool found() const noexcept;
  // COUNT FOR cond: the records of the current area for which cond() is
  // true, from the first; leaves the area at eof. 0 when no table is open.
  std::uint32_t count(const std::function<bool()>& cond);
  // INDEXORD(): no index files are used, so always natural order (0).
  int indexOrder() const noexcept { return 0; }

 private:
  struct Area;
  std::vector<std::unique_ptr<Area>> areas_;
  int current_ = 1;
  // The open tables by area number (index 0 unused), kept beside areas_ so
  // table(), which expressions call for every field they read, is inline.
  std::vector<Table*> open_ = std::vector<Table*>(kMaxAreas + 1, nullptr);
  std::uint64_t generation_ = 0;
};

inline Table* WorkAreas::table(int area) const noexcept {
  if (area == 0) area = current_;
  return area >= 1 && area <= kMaxAreas ? open_[static_cast<std::size_t>(area)] : nullptr;
}

}  // namespace qd
