// The memo file of a table, in one of three layouts:
// - dBASE III .DBT: 512-byte blocks, block 0 holding the next free block
//   number (uint32 LE at offset 0). A memo starts at a block boundary and
//   runs on, across blocks, to 0x1A 0x1A; readers stop at the first 0x1A.
// - dBASE IV .DBT: the block size is a uint16 LE at offset 20 of the header;
//   a memo block starts with FF FF 08 00 and a uint32 LE length that counts
//   those 8 bytes (a block without them is read as dBASE III's).
// - FoxPro .FPT: the block size is a uint16 BE at offset 6 of the header;
//   a memo block starts with a uint32 BE type (1 text, 0 picture, 2 object)
//   and a uint32 BE length of the data that follows.
// Only dBASE III memo files are written: new and replaced memos always go to
// fresh blocks at the end, so a memo already written is never overwritten.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/table/posix_file.h"

namespace qd::dbf {

constexpr std::size_t kMemoBlockLen = 512;
// The longest memo text read: past it without an end mark, the file is damaged.
constexpr std::uint64_t kMaxMemoBytes = 16ull << 20;

enum class MemoKind : std::uint8_t { DBase3, DBase4, FoxPro };

class MemoFile {
 public:
  // Opens the memo file; a dBASE IV or FoxPro one has its header checked
  // (DatabaseError when it is cut short or not of that kind).
  MemoFile(const std::string& path, bool writable, MemoKind kind = MemoKind::DBase3);

  // The bytes of an empty memo file: block 0 only, next free block 1.
  static std::string emptyFileBytes();

  const std::string& path() const noexcept { return file_.path(); }
  MemoKind kind() const noexcept { return kind_; }

  // The text of the memo starting at `block` (> 0): up to its first 0x1A,
  // or its stored length; "" for a FoxPro picture or object. Throws
  // DatabaseError when the block lies past the end of the file or the memo
  // runs past it.
  std::string read(std::uint32_t block) const;

  // Writes the text and its 0x1A 0x1A terminator at the end of the file,
  // raises the next-free pointer in block 0, flushes, and returns the first
  // block. The caller holds the table's lock. An empty text is no memo (0).
  std::uint32_t append(std::string_view text);

 private:
  std::string readToEndMark(std::uint64_t start, std::uint32_t block, std::uint64_t size) const;
  std::string readCounted(std::uint64_t start, std::uint64_t length, std::uint32_t block, std::uint64_t size) const;

  PosixFile file_;
  MemoKind kind_;
  std::uint32_t blockLen_ = kMemoBlockLen;
};

}  // namespace qd::dbf
