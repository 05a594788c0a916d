// The .DBF header: the 32-byte fixed part (version, date of last update as
// YY-1900 MM DD, record count, header length, record length, byte 29 the
// language driver), the 32-byte field descriptors and the 0x0D that ends
// them (Visual FoxPro follows it with a 263-byte backlink, inside the header
// length). All integers little-endian. Parsing checks the header against the
// file so a damaged table is refused before any record is read.
//
// Tables of dBASE III (and Clipper), dBASE IV, FoxBASE+/FoxPro 2.x and Visual
// FoxPro are read. Their fields are presented as the dBASE III types C N D L
// M (FieldInfo, laid out in a record of their own: see field_codec.h);
// each keeps the descriptor of the field as stored (StoredField).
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

// Which program's layout the table has; it decides the memo file (.DBT of
// dBASE III or dBASE IV, .FPT of FoxPro) and the field types.
enum class TableKind : std::uint8_t { DBase3, DBase4, FoxPro, VisualFoxPro };

// Descriptor flags of Visual FoxPro (byte 18).
constexpr std::uint8_t kFlagSystem = 0x01;  // hidden (_NullFlags)
constexpr std::uint8_t kFlagNullable = 0x02;
constexpr std::uint8_t kFlagBinary = 0x04;  // text kept as stored, never converted

// A field as the file stores it: its type letter (C N F D L M G P B I Y T V
// Q), where its bytes lie in the stored record, and the bits of the hidden
// _NullFlags field that say whether it is null (nullable fields) and whether
// its last byte holds its length (V and Q); -1 when it has none.
struct StoredField {
  char type = 'C';
  std::uint32_t offset = 0, len = 0;
  int dec = 0;
  std::uint8_t flags = 0;
  int nullBit = -1, varBit = -1;
};

struct DbfHeader {
  std::uint8_t version = 0x03;
  TableKind kind = TableKind::DBase3;
  std::uint32_t recCount = 0;
  // Whole records the file holds after the header: recCount, or fewer when
  // the file was cut short (parseHeader then leaves the refusal to the caller).
  std::uint32_t recordsHeld = 0;
  std::uint16_t headerLen = 0;
  std::uint16_t recordLen = 0;       // of the stored record
  std::uint8_t codePage = 0;         // the language-driver byte
  std::vector<FieldInfo> fields;     // as shown: dBASE III types, own layout
  std::vector<StoredField> stored;   // fields[i] as stored
  std::uint32_t shownRecordLen = 0;  // the record of `fields`, delete flag included
  // Where the hidden _NullFlags field lies in the stored record (len 0: none).
  std::uint32_t nullFlagsOffset = 0, nullFlagsLen = 0;
  // True when the shown record is the stored one byte for byte (dBASE III
  // types at the same offsets): records are then used as read, but for the
  // code page of their texts.
  bool storedAsShown = true;
  // 1 at each byte of the shown record that holds text a code page applies
  // to (C and V fields not flagged binary), else 0.
  std::vector<std::uint8_t> textMask;
};

inline std::uint32_t readLE32(const unsigned char* p) noexcept {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint16_t readLE16(const unsigned char* p) noexcept {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t readBE32(const unsigned char* p) noexcept {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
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
// against the size of the file; throws DatabaseError naming `file` for a
// damaged header and for a format, field type or encryption not read.
DbfHeader parseHeader(std::string_view bytes, std::uint64_t fileSize, const std::string& file);

// The complete header of a new, empty table with these (checked) fields.
std::string buildHeader(const std::vector<FieldInfo>& fields, std::uint8_t codePage);

// Today as the three date bytes of the header: year-1900, month, day.
void todayStamp(unsigned char out3[3]) noexcept;

// The name of a table kind for messages: "dBASE III", "FoxPro", ...
const char* kindName(TableKind kind) noexcept;

}  // namespace qd::dbf
