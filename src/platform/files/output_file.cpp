// Output file checks (see output_file.h): the entry a name resolves to, and
// the header tests that tell a dBASE table or memo file from text.
#include "platform/files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/files/file_descriptor.h"
#include "platform/files/files.h"
#include "platform/value/text.h"

namespace qd {
namespace {

constexpr std::size_t kFixedHeader = 32;   // a table header's fixed part
constexpr std::size_t kDescriptor = 32;    // one field descriptor
constexpr std::size_t kHeaderLook = 8192;  // bytes read to find the descriptors' end

// Up to `n` bytes from the start of an ordinary file; "" when it cannot be read.
std::string headBytes(const std::string& path, std::size_t n, std::uint64_t& size) {
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.isOpen()) return {};
  struct stat st {};
  std::string out;
  if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode)) {
    size = static_cast<std::uint64_t>(st.st_size);
    out.resize(n);
    out.resize(readUpTo(fd.get(), out.data(), n));
  }
  return out;
}

std::uint32_t le32(const std::string& b, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(b.data()) + at;
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint32_t be32(const std::string& b, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(b.data()) + at;
  return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
std::uint16_t le16(const std::string& b, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(b.data()) + at;
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint16_t be16(const std::string& b, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(b.data()) + at;
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

bool tableVersion(unsigned char v) {
  switch (v) {
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x30:
    case 0x31:
    case 0x32:
    case 0x43:
    case 0x63:
    case 0x83:
    case 0x8B:
    case 0x8E:
    case 0xCB:
    case 0xE5:
    case 0xF5:
    case 0xFB: return true;
    default: return false;
  }
}

// A memo file's next free block `next` in blocks of `block` bytes lies where
// a file of `size` bytes ends (its last block partly written, or padded).
bool nextFreeAtEnd(std::uint64_t next, std::uint64_t block, std::uint64_t size) {
  if (next == 0 || block == 0) return false;
  const std::uint64_t end = next * block;
  return end >= size && end < size + block;
}

// The kind of a non-regular entry, in words.
std::string kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

bool isMemoExtension(std::string_view ext) {
  const std::string up = upperText(ext);
  return up == ".DBT" || up == ".FPT" || up == ".SMT";
}

}  // namespace

bool looksLikeDbaseTable(const std::string& path) {
  std::uint64_t size = 0;
  const std::string b = headBytes(path, kHeaderLook, size);
  if (b.size() < kFixedHeader + 1 || !tableVersion(static_cast<unsigned char>(b[0]))) return false;
  const unsigned month = static_cast<unsigned char>(b[2]), day = static_cast<unsigned char>(b[3]);
  if (month > 12 || day > 31) return false;  // 0 is seen in files of some programs
  const std::size_t headerLen = le16(b, 8), recordLen = le16(b, 10);
  if (headerLen < kFixedHeader + kDescriptor + 1 || recordLen < 2) return false;
  // The descriptors end with 0x0D where a descriptor would start.
  for (std::size_t at = kFixedHeader + kDescriptor; at < headerLen && at < b.size(); at += kDescriptor) {
    if (b[at] == '\x0D') return true;
  }
  return false;
}

bool looksLikeDbaseMemo(const std::string& path) {
  // A memo file's name beside its table's.
  if (isMemoExtension(extension(path))) {
    if (const auto table = findFile(withExtension(path, ".DBF")); table && looksLikeDbaseTable(*table)) return true;
  }
  std::uint64_t size = 0;
  const std::string b = headBytes(path, 512, size);
  if (b.size() < 512) return false;
  // dBASE III: blocks of 512; dBASE IV: the block size at 20; FoxPro: big-endian, block size at 6.
  return nextFreeAtEnd(le32(b, 0), 512, size) || nextFreeAtEnd(le32(b, 0), le16(b, 20), size) ||
         nextFreeAtEnd(be32(b, 0), be16(b, 6), size);
}

OutputCheck checkOutputFile(std::string_view name) {
  OutputCheck c;
  const auto found = findEntry(name);
  if (!found) {
    c.path = std::string(name);
    return c;
  }
  c.path = *found;
  struct stat st {};
  if (::stat(c.path.c_str(), &st) != 0) {
    c.target = OutputTarget::New;  // a dangling link: the file is created where it points
    return c;
  }
  if (!S_ISREG(st.st_mode)) {  // (stat follows links: a link to /dev/full is a device)
    c.target = OutputTarget::NotRegular;
    c.kind = kindOf(st.st_mode);
    return c;
  }
  if (looksLikeDbaseTable(c.path)) c.target = OutputTarget::DbaseTable;
  else if (looksLikeDbaseMemo(c.path)) c.target = OutputTarget::DbaseMemo;
  else c.target = OutputTarget::Regular;
  return c;
}

std::string outputRefusal(const OutputCheck& check, std::string_view shown) {
  const std::string name(shown);
  switch (check.target) {
    case OutputTarget::DbaseTable: return name + " is a dBASE table.";
    case OutputTarget::DbaseMemo: return name + " is a dBASE memo file.";
    case OutputTarget::NotRegular: return name + " is " + check.kind + ", not an ordinary file.";
    default: return {};
  }
}

}  // namespace qd
