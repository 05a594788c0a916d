// DbfTable: record navigation through a window of records, field values,
// and the locked, flushed append and replace (see dbf_table.h).
#include "platform/table/dbf_table.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/core/cp437.h"
#include "platform/files/files.h"
#include "platform/table/field_codec.h"
#include "platform/table/table_code_page.h"
#include "platform/table/table_errors.h"
#include "platform/value/text.h"

namespace qd::dbf {
namespace {

// The memo file beside a .DBF (`ext` ".DBT" or ".FPT"), found whatever its
// case; a missing one is an open error naming the file the table needs.
std::string memoPathFor(const std::string& dbfPath, std::string_view ext) {
  const std::string_view own = extension(dbfPath);
  const bool lower = !own.empty() && own[1] >= 'a' && own[1] <= 'z';
  std::string want(ext);
  if (lower)
    for (auto& c : want) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  const std::string wanted = withExtension(dbfPath, want);
  auto found = findFile(wanted);
  if (!found) throw OpenError("Open error", wanted, ENOENT);
  return *found;
}

MemoKind memoKindOf(TableKind kind) noexcept {
  switch (kind) {
    case TableKind::DBase3: return MemoKind::DBase3;
    case TableKind::DBase4: return MemoKind::DBase4;
    default: return MemoKind::FoxPro;
  }
}

}  // namespace

DbfTable::DbfTable(const std::string& path, OpenMode mode, std::optional<int> codePage)
    : path_(path), mode_(mode), file_(path, mode == OpenMode::ReadWrite) {
  const std::uint64_t size = file_.size();
  std::string fixed(kFixedHeaderLen, '\0');
  if (file_.readAt(fixed.data(), fixed.size(), 0) < kFixedHeaderLen) damaged(path_, "truncated header");
  const std::size_t headerLen =
      std::min<std::uint64_t>(std::max<std::size_t>(storedHeaderLen(fixed), kFixedHeaderLen), size);
  std::string bytes(headerLen, '\0');
  bytes.resize(file_.readAt(bytes.data(), bytes.size(), 0));
  header_ = parseHeader(bytes, size, path_);
  recCount_ = header_.recCount;
  const bool writable = mode == OpenMode::ReadWrite;
  if (header_.recordsHeld < header_.recCount) {
    // A writer that crashed before its records reached the disk. The whole
    // records are read; the file is never written (other readers read it).
    if (writable)
      damaged(path_, "record count " + std::to_string(header_.recCount) + " larger than the file holds (" +
                         std::to_string(header_.recordsHeld) + ")");
    recCount_ = header_.recordsHeld;
    notice_ = path_ + ": the header counts " + std::to_string(header_.recCount) + " records, the file holds " +
              std::to_string(header_.recordsHeld) + ", only those are read";
  }
  if (writable && (header_.kind != TableKind::DBase3 || !header_.storedAsShown))
    throw DatabaseError(path_ + " is a " + kindName(header_.kind) + " table: it is only read");

  // Text stays in the table's code page, byte for byte: conditions compare
  // those bytes, and the screen and the letters read them through the code
  // page. It is loaded here for textUtf8() and to refuse one iconv lacks.
  const TableCodePage textPage = tableCodePage(path_, header_.codePage, codePage);
  textCodePage_ = textPage.number;
  if (!writable) {
    codePage_ = CodePage::load(textPage.number);
    if (!codePage_) unsupported(path_, "text in " + codePageLabel(textPage.number) + " (" + textPage.source + ")");
    if (codePage_->isCp437()) codePage_.reset();
  }
  shows_ = !header_.storedAsShown;

  bool hasMemo = false;
  for (std::size_t i = 0; i < header_.fields.size(); ++i) hasMemo = hasMemo || header_.stored[i].type == 'M';
  if (hasMemo) {
    const MemoKind kind = memoKindOf(header_.kind);
    memo_ = std::make_unique<MemoFile>(memoPathFor(path_, kind == MemoKind::FoxPro ? ".FPT" : ".DBT"), writable, kind);
  }

  perWindow_ = static_cast<std::uint32_t>(std::max<std::size_t>(1, kChunkBytes / header_.recordLen));
  window_.resize(static_cast<std::size_t>(perWindow_) * header_.recordLen);
  shownLen_ = header_.shownRecordLen;
  if (shows_) shown_.resize(static_cast<std::size_t>(perWindow_) * shownLen_);
  for (const auto& f : header_.fields)
    spans_.push_back({static_cast<std::uint32_t>(f.offset), static_cast<std::uint32_t>(f.len)});
  blank_.assign(std::max<std::size_t>(shownLen_, header_.recordLen), ' ');
  goTop();
}

int DbfTable::fieldIndex(std::string_view name) const noexcept {
  // The whole name first; then, as the expression language reads names,
  // the first 10 characters of both: a field named with all 11 bytes of its
  // descriptor (no terminating zero) is found by the 10 an expression keeps.
  auto same = [&](const std::string& f, std::size_t n) {
    if (std::min<std::size_t>(f.size(), n) != std::min<std::size_t>(name.size(), n)) return false;
    for (std::size_t k = 0; k < std::min(f.size(), n); ++k)
      if (upperChar(name[k]) != f[k]) return false;
    return true;
  };
  for (std::size_t n : {std::string_view::npos, std::size_t{10}})
    for (std::size_t i = 0; i < header_.fields.size(); ++i)
      if (same(header_.fields[i].name, n)) return static_cast<int>(i);
  return -1;
}

void DbfTable::position(std::uint32_t recno, bool backward) {
  if (windowCount_ == 0 || recno < windowFirst_ || recno >= windowFirst_ + windowCount_) {
    const std::uint32_t first = backward ? (recno > perWindow_ ? recno - perWindow_ + 1 : 1) : recno;
    const std::uint32_t count = std::min(perWindow_, recCount_ - first + 1);
    const std::size_t want = static_cast<std::size_t>(count) * header_.recordLen;
    windowCount_ = 0;
    // A file cut short since it was opened: keep the whole records read and
    // refuse only when the wanted one is not among them.
    const auto whole =
        static_cast<std::uint32_t>(file_.readAt(window_.data(), want, recordOffset(first)) / header_.recordLen);
    if (recno - first >= whole) {
      toPhantom();  // never left pointing at a half-filled window
      damaged(path_, "record " + std::to_string(recno) + " is cut short");
    }
    windowFirst_ = first;
    windowCount_ = whole;
    present(window_.data(), whole, shown_.data());
  }
  cur_ = (shows_ ? shown_.data() : window_.data()) + static_cast<std::size_t>(recno - windowFirst_) * shownLen_;
  recNo_ = recno;
  eof_ = false;
}

void DbfTable::toPhantom() {
  cur_ = blank_.data();
  recNo_ = recCount_ + 1;
  eof_ = true;
}

void DbfTable::refreshCount() {
  if (mode_ != OpenMode::ReadWrite) return;
  unsigned char fixed[kFixedHeaderLen];
  if (file_.readAt(fixed, sizeof fixed, 0) < sizeof fixed) return;
  const std::uint32_t count = readLE32(fixed + kCountOffset);
  if (count == recCount_ || recordOffset(count + 1) > file_.size()) return;
  recCount_ = count;
  windowCount_ = 0;
}

void DbfTable::present(char* stored, std::uint32_t count, char* shown) const noexcept {
  if (shows_) showRecords(header_, nullptr, stored, count, shown);
}

bool DbfTable::readRecords(std::uint32_t first, std::uint32_t count, char* out) const {
  // Records stored in another layout are read aside, then shown into out.
  std::vector<char> stored(shows_ ? static_cast<std::size_t>(count) * header_.recordLen : 0);
  char* const into = shows_ ? stored.data() : out;
  const std::size_t want = static_cast<std::size_t>(count) * header_.recordLen;
  const std::size_t got = file_.readAt(into, want, recordOffset(first));
  if (got < want) {
    const auto whole = static_cast<std::uint32_t>(got / header_.recordLen);
    damaged(path_, "record " + std::to_string(first + whole) + " is cut short");
  }
  present(into, count, out);
  return true;
}

void DbfTable::goTop() {
  refreshCount();
  bof_ = recCount_ == 0;
  if (recCount_ == 0) toPhantom();
  else position(1, false);
}

void DbfTable::goBottom() {
  refreshCount();
  bof_ = recCount_ == 0;
  if (recCount_ == 0) toPhantom();
  else position(recCount_, true);
}

void DbfTable::goTo(std::uint32_t recno) {
  bof_ = recCount_ == 0;
  if (recno >= 1 && recno <= recCount_) position(recno, recno < recNo_);
  else toPhantom();
}

void DbfTable::skip(long n) {
  // The common step, to the next record inside the window held.
  if (n == 1 && !eof_ && recNo_ + 1 < windowFirst_ + windowCount_) {
    cur_ += shownLen_;
    ++recNo_;
    bof_ = false;
    return;
  }
  if (n == 0) {
    if (!eof_) {
      windowCount_ = 0;  // SKIP 0 rereads the record from the file
      position(recNo_, false);
    }
    return;
  }
  if (recCount_ == 0) {  // an empty table is at both ends at once
    bof_ = true;
    toPhantom();
    return;
  }
  const long long from = eof_ ? static_cast<long long>(recCount_) + 1 : recNo_;
  const long long target = from + n;
  if (n > 0) {
    bof_ = false;
    if (eof_ || target > static_cast<long long>(recCount_)) toPhantom();
    else position(static_cast<std::uint32_t>(target), false);
  } else if (target < 1) {
    position(1, true);
    bof_ = true;
  } else {
    position(static_cast<std::uint32_t>(target), true);
    bof_ = false;
  }
}

const FieldInfo& DbfTable::fieldAt(int field) const {
  if (field < 0 || static_cast<std::size_t>(field) >= header_.fields.size())
    throw DatabaseError("No field " + std::to_string(field + 1) + " in " + path_);
  return header_.fields[static_cast<std::size_t>(field)];
}

Value DbfTable::value(int field) const {
  const FieldInfo& f = fieldAt(field);
  const std::string_view bytes(cur_ + f.offset, static_cast<std::size_t>(f.len));
  if (f.type != 'M') return decodeField(f, bytes);
  return Value::memo(storedMemo(f));
}

std::string DbfTable::storedMemo(const FieldInfo& f) const {
  const std::string_view bytes(cur_ + f.offset, static_cast<std::size_t>(f.len));
  const auto block = parseMemoPointer(bytes);
  if (!block) damaged(path_, "record " + std::to_string(recNo_) + " field " + f.name + " holds no memo block number");
  if (*block == 0 || !memo_) return {};  // no memo, or a picture or object field
  return memo_->read(*block);
}

std::string_view DbfTable::storedRecord() const {
  if (shows_)
    return {window_.data() + static_cast<std::size_t>(recNo_ - windowFirst_) * header_.recordLen, header_.recordLen};
  return {cur_, header_.recordLen};
}

bool DbfTable::isNull(int field) const noexcept {
  // Only a shown table has null flags (a Visual FoxPro one).
  if (!shows_ || eof_ || header_.nullFlagsLen == 0) return false;
  return fieldIsNull(header_, field,
                     window_.data() + static_cast<std::size_t>(recNo_ - windowFirst_) * header_.recordLen);
}

std::string DbfTable::textUtf8(int field) const {
  const FieldInfo& f = fieldAt(field);
  const CodePage* cp = codePage_ ? &*codePage_ : nullptr;
  auto utf8 = [cp](std::string_view text) { return cp ? cp->toUtf8(text) : cp437ToUtf8(text); };
  if (f.type == 'M') return cp ? cp->toUtf8(storedMemo(f)) : cp437MemoUtf8(storedMemo(f));
  if (f.type == 'C' && !eof_) return utf8(storedText(header_, field, storedRecord().data()));
  return cp437ToUtf8(raw(field));
}

void DbfTable::requireWritable(const char* what) const {
  if (mode_ == OpenMode::ReadOnly) throw DatabaseError(std::string(what) + " refused: " + path_ + " is open read-only");
}

void DbfTable::checkFits(const FieldInfo& f, const Value& v) const {
  const bool fits = v.isUndef() || (f.type == 'C' || f.type == 'M' ? v.isText()
                                    : f.type == 'N'                ? v.isNum()
                                    : f.type == 'D'                ? v.isDate()
                                                                   : v.isLogic());
  if (!fits) throw DatabaseError("Data type mismatch for field " + f.name + " of " + path_);
}

void DbfTable::encodeInto(const FieldInfo& f, const Value& v, char* out) {
  if (f.type == 'M') {
    // The memo text is on disk before any record points at it.
    formatMemoPointer(v.isText() ? memo_->append(v.str()) : 0, out);
    return;
  }
  encodeField(f, v, out);
}

std::uint32_t DbfTable::reReadCount() {
  unsigned char fixed[kFixedHeaderLen];
  if (file_.readAt(fixed, sizeof fixed, 0) < sizeof fixed) damaged(path_, "truncated header");
  if (readLE16(fixed + 8) != header_.headerLen || readLE16(fixed + 10) != header_.recordLen)
    damaged(path_, "the header changed while the table was open");
  const std::uint32_t count = readLE32(fixed + kCountOffset);
  if (recordOffset(count + 1) > file_.size())
    damaged(path_, "record count " + std::to_string(count) + " larger than the file holds");
  return count;
}

void DbfTable::append(const std::vector<std::pair<int, Value>>& values) {
  requireWritable("Append");
  for (const auto& [field, v] : values) checkFits(fieldAt(field), v);

  PosixFile::Lock lock(file_);
  // Another process may have appended since this one last looked.
  const std::uint32_t count = reReadCount();
  if (count == 0xFFFFFFFFu) throw DatabaseError("Table " + path_ + " is full");
  std::string record(blank_);
  for (const auto& [field, v] : values) {
    const FieldInfo& f = header_.fields[static_cast<std::size_t>(field)];
    encodeInto(f, v, record.data() + f.offset);
  }
  record += kEndOfData;
  // Readers find the records two ways: by the header's count (this table
  // layer, python3-dbf, pgdbf) or up to the end mark (dbfread). So the
  // record is first written deleted, seen by neither as a record of the
  // table; then counted, a deleted record to every reader alike; and only
  // then made live. A kill at any moment leaves all of them seeing the same
  // records.
  const char live = record[0];
  record[0] = '*';
  const std::uint64_t at = recordOffset(count + 1);
  file_.writeAt(record.data(), record.size(), at);
  file_.sync();  // the record is on disk before the count that includes it

  unsigned char update[7];
  todayStamp(update);
  writeLE32(update + 3, count + 1);
  file_.writeAt(update, sizeof update, 1);  // bytes 1-7 only: byte 29 stays
  file_.sync();

  file_.writeAt(&live, 1, at);
  file_.sync();

  recCount_ = count + 1;
  windowCount_ = 0;
  bof_ = false;
  position(recCount_, true);
}

void DbfTable::replace(int field, const Value& v) {
  requireWritable("Replace");
  const FieldInfo& f = fieldAt(field);
  checkFits(f, v);
  if (eof_) return;  // the blank record after the last one is not stored

  PosixFile::Lock lock(file_);
  std::string bytes(static_cast<std::size_t>(f.len), ' ');
  encodeInto(f, v, bytes.data());
  file_.writeAt(bytes.data(), bytes.size(), recordOffset(recNo_) + static_cast<std::uint64_t>(f.offset));
  unsigned char stamp[3];
  todayStamp(stamp);
  file_.writeAt(stamp, sizeof stamp, 1);
  file_.sync();
  std::memcpy(cur_ + f.offset, bytes.data(), bytes.size());
}

void DbfTable::setDeleted(bool deleted) {
  requireWritable(deleted ? "Delete" : "Recall");
  if (eof_) return;  // the blank record after the last one is not stored

  PosixFile::Lock lock(file_);
  const char flag = deleted ? '*' : ' ';
  file_.writeAt(&flag, 1, recordOffset(recNo_));
  unsigned char stamp[3];
  todayStamp(stamp);
  file_.writeAt(stamp, sizeof stamp, 1);
  file_.sync();
  cur_[0] = flag;
}

}  // namespace qd::dbf
