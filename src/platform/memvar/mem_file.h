// The bytes of a .MEM file (dBASE III memory-variable layout), both ways.
// Each variable is a 32-byte header followed by its data; the file ends with
// one 0x1A.
//   header  0-10  name, NUL-padded and NUL-terminated (at most 10 chars)
//             11  type with bit 7 set: C 0xC3, N 0xCE, D 0xC4, L 0xCC
//                 (read back masked with 0x7F)
//             16  C: length including the NUL, low byte; N: width; D/L: 1
//             17  C: length, high byte; N: decimals; D/L: 0
//   other header bytes are written as 0 and ignored when read.
//   data    C: the bytes and a NUL; N: IEEE double, little-endian; D: a
//           double holding the Julian day number (0 = empty); L: 1 byte.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.h"

namespace qd::memfile {

struct Entry {
  std::string name;  // upper case, at most 10 characters
  Value value;       // C, N, D or L (a memo is written as C)
};

// Longest text a C entry can hold (its length word counts the NUL).
inline constexpr std::size_t kMaxText = 65534;

// The whole file for these entries. Entries of other kinds are skipped;
// a text longer than kMaxText throws OtherError (nothing would fit it).
std::string encode(const std::vector<Entry>& entries);

// The entries of a file's bytes. A cut-short or damaged file throws
// DatabaseError naming `fileName`; nothing is read past the bytes given.
std::vector<Entry> decode(std::string_view bytes, const std::string& fileName);

}  // namespace qd::memfile
