// The .DBT memo file of a dBASE III table: 512-byte blocks, block 0 holding
// the next free block number (uint32 LE at offset 0). A memo starts at a
// block boundary and runs on, across blocks, to 0x1A 0x1A; readers stop at
// the first 0x1A. New and replaced memos always go to fresh blocks at the
// end, so a memo already written is never overwritten.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/table/posix_file.h"

namespace qd::dbf {

constexpr std::size_t kMemoBlockLen = 512;
// The longest memo text read: past it without an end mark, the file is damaged.
constexpr std::uint64_t kMaxMemoBytes = 16ull << 20;

class MemoFile {
 public:
  MemoFile(const std::string& path, bool writable) : file_(path, writable) {}

  // Writes an empty memo file (block 0 only, next free block 1) and flushes it.
  static void createEmpty(const std::string& path);

  const std::string& path() const noexcept { return file_.path(); }

  // The text of the memo starting at `block` (> 0), up to its first 0x1A.
  // Throws DatabaseError when the block lies past the end of the file or the
  // memo has no terminator before the end.
  std::string read(std::uint32_t block) const;

  // Writes the text and its 0x1A 0x1A terminator at the end of the file,
  // raises the next-free pointer in block 0, flushes, and returns the first
  // block. The caller holds the table's lock. An empty text is no memo (0).
  std::uint32_t append(std::string_view text);

 private:
  PosixFile file_;
};

}  // namespace qd::dbf
