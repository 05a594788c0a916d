// DbfTable: the Table of a .DBF file (and its .DBT or .FPT) of dBASE III,
// Clipper, dBASE IV, FoxPro or Visual FoxPro. Records are read through a
// 64 KB window of consecutive records, filled with one positioned read;
// moving inside the window reads nothing, so walking a table costs one read
// per chunk, never one per record, and a table of any size opens at once
// with the same small memory. A table not stored in dBASE III layout (binary
// fields, null flags) has each window shown in it as it is read
// (field_codec.h), so raw() and heldRecords() always give dBASE III text, in
// the table's own code page (textCodePage()). Only dBASE III tables may be
// opened read-write.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/code_pages.h"
#include "platform/table/dbf_header.h"
#include "platform/table/memo_file.h"
#include "platform/table/posix_file.h"
#include "platform/table/work_areas.h"

namespace qd::dbf {

class DbfTable final : public Table {
 public:
  // `path` names an existing file exactly; `codePage` is the code page of
  // its text when the user names one (table_code_page.h). Throws OpenError /
  // DatabaseError.
  DbfTable(const std::string& path, OpenMode mode, std::optional<int> codePage = std::nullopt);

  const std::string& path() const noexcept override { return path_; }
  bool readOnly() const noexcept override { return mode_ == OpenMode::ReadOnly; }
  const std::vector<FieldInfo>& fields() const noexcept override { return header_.fields; }
  int fieldIndex(std::string_view name) const noexcept override;

  std::uint32_t recCount() const noexcept override { return recCount_; }
  std::uint32_t recNo() const noexcept override { return recNo_; }
  bool eof() const noexcept override { return eof_; }
  bool bof() const noexcept override { return bof_; }
  void goTop() override;
  void goBottom() override;
  void goTo(std::uint32_t recno) override;
  void skip(long n = 1) override;
  bool deleted() const noexcept override { return !eof_ && cur_[0] == '*'; }

  Value value(int field) const override;
  std::string_view raw(int field) const noexcept override {
    if (static_cast<std::size_t>(field) >= spans_.size()) return {};  // also field < 0
    const Span s = spans_[static_cast<std::size_t>(field)];
    return {cur_ + s.offset, s.len};
  }

  RecordRun heldRecords() const noexcept override {
    if (eof_) return {};
    return {cur_, recNo_, windowFirst_ + windowCount_ - recNo_, shownLen_};
  }

  bool readRecords(std::uint32_t first, std::uint32_t count, char* out) const override;

  void append(const std::vector<std::pair<int, Value>>& values) override;
  void replace(int field, const Value& v) override;
  void setDeleted(bool deleted) override;

  bool isNull(int field) const noexcept override;
  std::string textUtf8(int field) const override;
  bool convertsText() const noexcept override { return codePage_.has_value(); }
  const std::string& openNotice() const noexcept override { return notice_; }
  int textCodePage() const noexcept override { return textCodePage_; }

  std::uint8_t codePage() const noexcept { return header_.codePage; }
  // The record count the header gives (recCount() is what the file holds).
  std::uint32_t headerRecCount() const noexcept { return header_.recCount; }
  TableKind kind() const noexcept { return header_.kind; }

 private:
  static constexpr std::size_t kChunkBytes = 64 * 1024;

  std::uint64_t recordOffset(std::uint32_t recno) const noexcept {
    return header_.headerLen + static_cast<std::uint64_t>(recno - 1) * header_.recordLen;
  }
  // Makes `recno` (1..recCount) current, reading a new window when it lies
  // outside the one held; `backward` places it at the window's end.
  void position(std::uint32_t recno, bool backward);
  // The stored bytes of the current record (not at eof), valid until the
  // record pointer moves.
  std::string_view storedRecord() const;
  // The memo text of a field as stored (not converted).
  std::string storedMemo(const FieldInfo& f) const;
  void toPhantom();
  // Records as read from the file, made what raw() shows: shown from
  // another layout into `shown` (else left as they are).
  void present(char* stored, std::uint32_t count,
               char* shown) const noexcept;  // the blank record after the last one (eof)
  // A table open read-write may have grown by another process's appends:
  // goTop and goBottom take up its current count (read-only tables, the
  // user's data, keep the count they were opened with).
  void refreshCount();
  void requireWritable(const char* what) const;
  const FieldInfo& fieldAt(int field) const;
  // The bytes a field gets for v (memo text goes to the .DBT first).
  void checkFits(const FieldInfo& f, const Value& v) const;
  void encodeInto(const FieldInfo& f, const Value& v, char* out);
  std::uint32_t reReadCount();

  std::string path_;
  OpenMode mode_;
  PosixFile file_;
  DbfHeader header_;
  std::unique_ptr<MemoFile> memo_;
  std::uint32_t recCount_ = 0;
  // The table's code page when it is another than 437, for textUtf8().
  std::optional<CodePage> codePage_;
  int textCodePage_ = 437;
  bool shows_ = false;  // windows are shown from stored records (field_codec.h)
  std::string notice_;

  std::vector<char> window_;  // the records as stored
  std::vector<char> shown_;   // as shown, when shows_
  std::uint32_t shownLen_ = 0;
  std::uint32_t windowFirst_ = 0;  // record number of window_[0]
  std::uint32_t windowCount_ = 0;
  std::uint32_t perWindow_ = 1;
  // Offset and width of each field, compact for raw(), which expressions
  // call for every character field they compare.
  struct Span {
    std::uint32_t offset, len;
  };
  std::vector<Span> spans_;
  std::string blank_;
  char* cur_ = nullptr;
  std::uint32_t recNo_ = 1;
  bool eof_ = true;
  bool bof_ = true;
};

}  // namespace qd::dbf
