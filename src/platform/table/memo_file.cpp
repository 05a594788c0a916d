// Reading memo texts of .DBT and .FPT files, appending to a .DBT (see
// memo_file.h).
#include "platform/table/memo_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/table/dbf_header.h"
#include "platform/table/table_errors.h"

namespace qd::dbf {

MemoFile::MemoFile(const std::string& path, bool writable, MemoKind kind) : file_(path, writable), kind_(kind) {
  if (kind == MemoKind::DBase3) return;
  unsigned char head[kMemoBlockLen];
  if (file_.readAt(head, sizeof head, 0) < 22) damaged(path, "truncated memo file header");
  if (kind == MemoKind::FoxPro) {
    blockLen_ = static_cast<std::uint32_t>((head[6] << 8) | head[7]);
    // A .DBT in the place of the .FPT has no block size there.
    if (blockLen_ == 0) unsupported(path, "a memo file without a FoxPro block size");
  } else {
    blockLen_ = readLE16(head + 20);
    if (blockLen_ == 0) blockLen_ = kMemoBlockLen;
  }
}

std::string MemoFile::emptyFileBytes() {
  unsigned char block0[kMemoBlockLen] = {};
  writeLE32(block0, 1);
  return std::string(reinterpret_cast<const char*>(block0), sizeof block0);
}

std::string MemoFile::read(std::uint32_t block) const {
  const std::uint64_t size = file_.size();
  const std::uint64_t start = static_cast<std::uint64_t>(block) * blockLen_;
  // The header fills the first 512 bytes whatever the block size.
  if (block == 0 || start >= size || start < kMemoBlockLen)
    damaged(path(), "memo block " + std::to_string(block) + " lies " +
                        (start >= size ? "past the end of the file" : "in the header"));
  if (kind_ == MemoKind::DBase3) return readToEndMark(start, block, size);
  unsigned char head[8] = {};
  if (file_.readAt(head, sizeof head, start) < sizeof head)
    damaged(path(), "memo at block " + std::to_string(block) + " is cut short");
  if (kind_ == MemoKind::FoxPro) {
    const std::uint32_t type = readBE32(head);
    const std::uint64_t length = readBE32(head + 4);
    if (type != 1) return {};  // a picture or an OLE object: no text
    return readCounted(start + 8, length, block, size);
  }
  if (head[0] == 0xFF && head[1] == 0xFF && head[2] == 0x08 && head[3] == 0x00) {
    const std::uint64_t length = readLE32(head + 4);
    if (length < 8) damaged(path(), "memo at block " + std::to_string(block) + " has length " + std::to_string(length));
    std::string text = readCounted(start + 8, length - 8, block, size);
    while (!text.empty() && text.back() == kEndOfData) text.pop_back();
    return text;
  }
  return readToEndMark(start, block, size);
}

std::string MemoFile::readCounted(std::uint64_t start, std::uint64_t length, std::uint32_t block,
                                  std::uint64_t size) const {
  if (length > kMaxMemoBytes)
    damaged(path(), "memo at block " + std::to_string(block) + " claims " + std::to_string(length) + " bytes");
  if (start + length > size)
    damaged(path(), "memo at block " + std::to_string(block) + " runs past the end of the file");
  std::string text(static_cast<std::size_t>(length), '\0');
  if (file_.readAt(text.data(), text.size(), start) < text.size())
    damaged(path(), "memo at block " + std::to_string(block) + " is cut short");
  return text;
}

std::string MemoFile::readToEndMark(std::uint64_t start, std::uint32_t block, std::uint64_t size) const {
  std::string text;
  char buf[8 * kMemoBlockLen];
  // A memo runs to its end mark; one that finds none within kMaxMemoBytes
  // is damage (a cut or overwritten file), not a text to hold in memory.
  const std::uint64_t stop = std::min<std::uint64_t>(size, start + kMaxMemoBytes);
  for (std::uint64_t off = start; off < stop;) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buf, stop - off));
    const std::size_t got = file_.readAt(buf, want, off);
    if (got == 0) break;
    if (const void* end = std::memchr(buf, kEndOfData, got)) {
      text.append(buf, static_cast<std::size_t>(static_cast<const char*>(end) - buf));
      return text;
    }
    text.append(buf, got);
    off += got;
  }
  damaged(path(), "memo at block " + std::to_string(block) + " has no end mark" +
                      (stop < size ? " within " + std::to_string(kMaxMemoBytes >> 20) + " MB" : std::string()));
}

std::uint32_t MemoFile::append(std::string_view text) {
  if (text.empty()) return 0;
  if (kind_ != MemoKind::DBase3) throw DatabaseError("Memo file " + path() + " is only read");
  unsigned char head[4] = {};
  // The new memo goes after the blocks the file holds, whatever block 0's
  // next-free pointer says: below them a stale pointer would make it
  // overwrite an old memo, beyond them (a cut file, garbage) it would leave
  // a gap of that many blocks, gigabytes of it at worst. The pointer is
  // written anew after it, for other programs.
  const std::uint64_t next = std::max<std::uint64_t>(1, (file_.size() + kMemoBlockLen - 1) / kMemoBlockLen);
  const std::size_t blocks = (text.size() + 2 + kMemoBlockLen - 1) / kMemoBlockLen;
  if (next + blocks > 0xFFFFFFFFull) throw DatabaseError("Memo file " + path() + " is full");

  std::vector<char> data(blocks * kMemoBlockLen, '\0');
  std::memcpy(data.data(), text.data(), text.size());
  data[text.size()] = kEndOfData;
  data[text.size() + 1] = kEndOfData;
  file_.writeAt(data.data(), data.size(), next * kMemoBlockLen);
  writeLE32(head, static_cast<std::uint32_t>(next + blocks));
  file_.writeAt(head, sizeof head, 0);
  file_.sync();
  return static_cast<std::uint32_t>(next);
}

}  // namespace qd::dbf
