// The numbered work areas (1..250), their aliases, and LOCATE / CONTINUE /
// COUNT over the table of the current area.
#include <cerrno>

#include "platform/core/cp437.h"
#include "platform/core/errors.h"
#include "platform/core/text_encoding.h"
#include "platform/files/files.h"
#include "platform/table/work_areas.h"
#include "platform/value/text.h"

namespace qd {

// Drops an 0x8D that stands directly before a line feed, the soft line break of dBASE editors, and
// keeps the line feed: "ab", 0x8D, 0x0A, "cd" becomes two lines. Anywhere else 0x8D is an ordinary
// code page 437 letter and is converted.
std::string cp437MemoUtf8(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\x8D' && i + 1 < text.size() && text[i + 1] == '\n')) kept.push_back(text[i]);
  return encodeText(TextEncoding::Utf8, kept);
}

// Only memos lose their soft breaks. Fields whose value is not text, such as numbers, are given as
// the bytes stored in the record.
std::string Table::textUtf8(int field) const {
  const Value v = value(field);
  if (v.isMemo()) return cp437MemoUtf8(v.str());
  return cp437ToUtf8(v.isText() ? std::string_view(v.str()) : raw(field));
}

bool Table::isNull(int) const noexcept { return false; }

bool Table::convertsText() const noexcept { return false; }
int Table::textCodePage() const noexcept { return 437; }

// The empty string is static so that the returned reference stays valid after the call.
const std::string& Table::openNotice() const noexcept {
  static const std::string none;
  return none;
}

FieldBytes fieldBytes(const FieldInfo& f) noexcept {
  switch (f.type) {
    case 'C': return FieldBytes::Text;
    case 'N':
    case 'F': return FieldBytes::Digits;
    // Only an 8-byte date has the YYYYMMDD form; any other width is treated as opaque bytes.
    case 'D': return f.len == 8 ? FieldBytes::Dtos : FieldBytes::Other;
    case 'L': return FieldBytes::Letter;
    default: return FieldBytes::Other;
  }
}

// Offers the current record as a run of one. The record start is found by stepping back from the
// first field's bytes by its offset, normally 1, to the delete flag. This relies on raw pointing
// into a buffer that holds the whole record, with the fields in offset order. At the end of the
// file the run is empty.
Table::RecordRun Table::heldRecords() const noexcept {
  const auto& f = fields();
  if (eof() || f.empty()) return {};
  const auto recordLen = static_cast<std::uint32_t>(f.back().offset + f.back().len);
  return {raw(0).data() - f.front().offset, recNo(), 1, recordLen};
}

void Table::setDeleted(bool) { throw DatabaseError("Delete refused: " + path() + " keeps no delete flags"); }

bool Table::readRecords(std::uint32_t, std::uint32_t, char*) const { return false; }

// A null table marks the area as free; areaOf and firstFree go by that alone.
struct WorkAreas::Area {
  std::unique_ptr<Table> table;
  std::string alias;
  std::function<bool()> locateFor;  // the condition CONTINUE goes on with
  bool found = false;
};

// Every area exists from the start, so the methods index areas_ without a null check. Area n sits
// at areas_[n - 1], whereas open_ is indexed by n itself.
WorkAreas::WorkAreas() {
  areas_.reserve(kMaxAreas);
  for (int i = 0; i < kMaxAreas; ++i) areas_.push_back(std::make_unique<Area>());
}

WorkAreas::~WorkAreas() = default;

void WorkAreas::select(int area) {
  // With all areas in use firstFree gives 0, which the range check below turns into an error.
  if (area == 0) area = firstFree();  // SELECT 0: the first unused area
  if (area < 1 || area > kMaxAreas)
    throw DatabaseError("Work area " + std::to_string(area) + " out of range 1-" + std::to_string(kMaxAreas));
  current_ = area;
}

// An unknown alias leaves the current area selected.
bool WorkAreas::selectAlias(std::string_view alias) {
  const int area = areaOf(alias);
  if (area == 0) return false;
  current_ = area;
  return true;
}

int WorkAreas::areaOf(std::string_view alias) const noexcept {
  if (alias.empty()) return 0;
  for (int i = 0; i < kMaxAreas; ++i) {
    const Area& a = *areas_[static_cast<std::size_t>(i)];
    if (a.table && equalIgnoringCase(a.alias, alias)) return i + 1;
  }
  return 0;
}

int WorkAreas::firstFree() const noexcept {
  for (int i = 0; i < kMaxAreas; ++i)
    if (!areas_[static_cast<std::size_t>(i)]->table) return i + 1;
  return 0;
}

void WorkAreas::use(const std::string& path, std::string alias, OpenMode mode, std::optional<int> codePage) {
  // Closing first frees the old alias, so a table can be reopened in its own area under the same
  // name. It also means that a failed use leaves the area empty, not with its former table.
  close(current_);
  const bool bare = extension(path).empty();
  std::optional<std::string> found;
  // A name without an extension is tried as a table first: T finds T.DBF before a file called
  // plain T.
  if (bare) found = findFile(path + ".DBF");
  if (!found) found = findFile(path);
  if (!found) throw OpenError("Open error", bare ? path + ".DBF" : path, ENOENT);

  alias = upperText(alias.empty() ? baseName(*found) : std::string_view(alias));
  if (areaOf(alias) != 0) throw DatabaseError("Alias already in use: " + alias);
  Area& a = *areas_[static_cast<std::size_t>(current_ - 1)];
  a.table = Table::open(*found, mode, codePage);
  a.alias = std::move(alias);
  // open_ holds a plain pointer beside the owning one, so the two must be set and cleared
  // together.
  open_[static_cast<std::size_t>(current_)] = a.table.get();
  // The number changes on every open and close, so a value remembered earlier shows whether the
  // open tables may have changed since.
  ++generation_;
}

void WorkAreas::close(int area) {
  if (area == 0) area = current_;
  // Unlike select, an area out of range is ignored.
  if (area < 1 || area > kMaxAreas) return;
  Area& a = *areas_[static_cast<std::size_t>(area - 1)];
  // The plain pointer is cleared before the table is destroyed, so it never points at a dead one.
  open_[static_cast<std::size_t>(area)] = nullptr;
  ++generation_;
  a.table.reset();
  a.alias.clear();
  // Without this, CONTINUE on the next table in this area would run the old table's condition.
  a.locateFor = nullptr;
  a.found = false;
}

void WorkAreas::closeAll() {
  for (int i = 1; i <= kMaxAreas; ++i) close(i);
}

std::string WorkAreas::alias(int area) const {
  if (area == 0) area = current_;
  if (area < 1 || area > kMaxAreas) return {};
  const Area& a = *areas_[static_cast<std::size_t>(area - 1)];
  return a.table ? a.alias : std::string();
}

// The condition is kept for continueLocate, so whatever it refers to must live until the next
// locate or the closing of the area. It may select another area, since the search holds on to its
// own, but it must not close or reuse this one. With no match the table is left at its end.
bool WorkAreas::locate(std::function<bool()> cond) {
  Area& a = *areas_[static_cast<std::size_t>(current_ - 1)];
  a.locateFor = std::move(cond);
  a.found = false;
  if (!a.table) return false;
  a.table->goTop();
  while (!a.table->eof()) {
    if (a.locateFor()) return a.found = true;
    a.table->skip();
  }
  return false;
}

bool WorkAreas::continueLocate() {
  Area& a = *areas_[static_cast<std::size_t>(current_ - 1)];
  a.found = false;
  if (!a.table || !a.locateFor) return false;
  Table& t = *a.table;
  if (t.eof()) return false;
  // The search steps on first because the current record is usually the last match. With matches
  // at records 3 and 7, locate stops at 3, the first call here at 7, and the next runs to the end
  // and returns false.
  for (t.skip(); !t.eof(); t.skip())
    if (a.locateFor()) return a.found = true;
  return false;
}

bool WorkAreas::found() const noexcept { return areas_[static_cast<std::size_t>(current_ - 1)]->found; }

// Moves the table and leaves it at its end, but keeps the stored condition and the found flag as
// they were.
std::uint32_t WorkAreas::count(const std::function<bool()>& cond) {
  Table* t = table();
  if (!t) return 0;
  std::uint32_t n = 0;
  for (t->goTop(); !t->eof(); t->skip())
    if (cond()) ++n;
  return n;
}

}  // namespace qd
