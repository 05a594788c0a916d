// The .DBF header: the 32-byte fixed part (version, date of last update as
// YY-1900 MM DD, record count, header length, record length, code-page byte
// 29), the 32-byte field descriptors and the 0x0D 0x00 that end them. All
// integers little-endian. Parsing checks the header against the file so a
// damaged table is refused before any record is read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/table/work_areas.h"

namespace qd::dbf {

constexpr std::size_t kFixedHeaderLen = 32;
constexpr std::size_t kDescriptorLen = 32;
constexpr char kHeaderTerminator = 0x0D;
constexpr char kEndOfData = 0x1A;
constexpr std::size_t kCountOffset = 4;      // uint32 record count
constexpr std::size_t kCodePageOffset = 29;  // kept as found

struct DbfHeader {
  std::uint8_t version = 0x03;
  std::uint32_t recCount = 0;
  std::uint16_t headerLen = 0;
  std::uint16_t recordLen = 0;
  std::uint8_t codePage = 0;
  std::vector<FieldInfo> fields;
};

inline std::uint32_t readLE32(const unsigned char* p) noexcept {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint16_t readLE16(const unsigned char* p) noexcept {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline void writeLE32(unsigned char* p, std::uint32_t v) noexcept {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
inline void writeLE16(unsigned char* p, std::uint16_t v) noexcept {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

// Header length stored in the fixed part (the first 32 bytes).
inline std::uint16_t storedHeaderLen(std::string_view fixed) noexcept {
  return readLE16(reinterpret_cast<const unsigned char*>(fixed.data()) + 8);
}

// Parses the whole header (`bytes` holds headerLen bytes) and checks it
// against the size of the file; throws DatabaseError naming `file`.
DbfHeader parseHeader(std::string_view bytes, std::uint64_t fileSize, const std::string& file);

// The complete header of a new, empty table with these (checked) fields.
std::string buildHeader(const std::vector<FieldInfo>& fields, std::uint8_t codePage);

// Today as the three date bytes of the header: year-1900, month, day.
void todayStamp(unsigned char out3[3]) noexcept;

}  // namespace qd::dbf
