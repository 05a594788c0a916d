// Hand-made bytes of tables in the layouts other programs write, for the
// table layer's tests, the damaged-file corpus and the fuzz seeds: a .DBF of
// any version byte and code page with fields described as stored (Visual
// FoxPro's flags and backlink included), a dBASE IV .DBT and a FoxPro .FPT.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qd::test::formats {

struct Stored {
  std::string name;
  char type;
  int len;
  int dec = 0;
  unsigned char flags = 0;  // Visual FoxPro: 1 system, 2 nullable, 4 binary
};

inline void put16(std::string& b, std::size_t at, unsigned v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void putBE32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}
inline std::string le32(std::uint32_t v) {
  std::string s(4, '\0');
  put32(s, 0, v);
  return s;
}
inline std::string le64(std::uint64_t v) {
  std::string s(8, '\0');
  for (int i = 0; i < 8; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// A .DBF: `records` are the stored bytes of each record after its delete
// flag (blank: not deleted). Visual FoxPro versions (0x30-0x32) get the
// 263-byte backlink. A C field longer than 255 keeps its high byte in the
// decimals byte.
inline std::string dbfBytes(unsigned char version, unsigned char codePage, const std::vector<Stored>& fields,
                            const std::vector<std::string>& records) {
  const bool vfp = version >= 0x30 && version <= 0x32;
  std::size_t recordLen = 1;
  for (const auto& f : fields) recordLen += static_cast<std::size_t>(f.len);
  const std::size_t headerLen = 32 + 32 * fields.size() + 1 + (vfp ? 263 : 1);
  std::string b(headerLen, '\0');
  b[0] = static_cast<char>(version);
  b[1] = 124;
  b[2] = 12;
  b[3] = 25;
  put32(b, 4, static_cast<std::uint32_t>(records.size()));
  put16(b, 8, static_cast<unsigned>(headerLen));
  put16(b, 10, static_cast<unsigned>(recordLen));
  b[29] = static_cast<char>(codePage);
  std::size_t at = 32, offset = 1;
  for (const auto& f : fields) {
    b.replace(at, f.name.size(), f.name);
    b[at + 11] = f.type;
    put32(b, at + 12, static_cast<std::uint32_t>(offset));
    b[at + 16] = static_cast<char>(f.len & 0xFF);
    b[at + 17] = static_cast<char>(f.type == 'C' ? (f.len >> 8) : f.dec);
    b[at + 18] = static_cast<char>(f.flags);
    at += 32;
    offset += static_cast<std::size_t>(f.len);
  }
  b[at] = 0x0D;
  for (const auto& r : records) b += ' ' + r;
  b += '\x1A';
  return b;
}

// A text padded with blanks (or cut) to n bytes.
inline std::string padded(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// A FoxPro .FPT of `blockLen`-byte blocks holding the memos (type 1 text, 0
// picture), the first after the 512-byte header; `blocks` gets each one's
// block number.
inline std::string fptBytes(unsigned blockLen, const std::vector<std::pair<std::uint32_t, std::string>>& memos,
                            std::vector<std::uint32_t>& blocks) {
  std::string b(512, '\0');
  for (const auto& [type, text] : memos) {
    blocks.push_back(static_cast<std::uint32_t>(b.size() / blockLen));
    std::string head(8, '\0');
    putBE32(head, 0, type);
    putBE32(head, 4, static_cast<std::uint32_t>(text.size()));
    b += head + text;
    b.resize((b.size() + blockLen - 1) / blockLen * blockLen, '\0');
  }
  putBE32(b, 0, static_cast<std::uint32_t>(b.size() / blockLen));
  b[6] = static_cast<char>((blockLen >> 8) & 0xFF);
  b[7] = static_cast<char>(blockLen & 0xFF);
  return b;
}

// A dBASE IV .DBT of `blockLen`-byte blocks: each memo starts FF FF 08 00
// and its length counting those 8 bytes, unless `plain` (then it is text
// ended by 0x1A 0x1A, as dBASE III writes it).
inline std::string dbt4Bytes(unsigned blockLen, const std::vector<std::string>& memos,
                             std::vector<std::uint32_t>& blocks, bool plain = false) {
  std::string b(blockLen < 512 ? 512 : blockLen, '\0');
  b.resize((b.size() + blockLen - 1) / blockLen * blockLen, '\0');
  for (const auto& text : memos) {
    blocks.push_back(static_cast<std::uint32_t>(b.size() / blockLen));
    if (plain) {
      b += text + "\x1A\x1A";
    } else {
      std::string head("\xFF\xFF\x08\x00", 4);
      head += le32(static_cast<std::uint32_t>(text.size() + 8));
      b += head + text;
    }
    b.resize((b.size() + blockLen - 1) / blockLen * blockLen, '\0');
  }
  put32(b, 0, static_cast<std::uint32_t>(b.size() / blockLen));
  put16(b, 20, blockLen);
  return b;
}

// A 10-digit memo block number, right-aligned.
inline std::string pointer10(std::uint32_t block) {
  std::string s = std::to_string(block);
  return std::string(10 - s.size(), ' ') + s;
}

}  // namespace qd::test::formats
