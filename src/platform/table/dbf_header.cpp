// Parsing and building .DBF headers (see dbf_header.h).
#include "platform/table/dbf_header.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/core/wall_clock.h"
#include "platform/table/table_errors.h"
#include "platform/value/text.h"

namespace qd::dbf {
namespace {

std::string hexByte(unsigned b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", b & 0xFFu);
  return buf;
}

// The kind of a table by its version byte; a version not read is refused.
TableKind kindOf(const unsigned char* b, std::size_t headerLen, const std::string& file) {
  switch (b[0]) {
    case 0x03:
    case 0x83: return TableKind::DBase3;
    case 0x04:
      // Version 4 is dBASE IV without a memo, and also dBASE 7, whose header
      // has 48-byte field descriptors after 68 bytes.
      if (headerLen > 69 && (headerLen - 69) % 48 == 0 && (headerLen - 33) % 32 != 0)
        unsupported(file, "a dBASE 7 table (version byte 0x04)");
      return TableKind::DBase4;
    case 0x43:
    case 0x63:
    case 0x7B:
    case 0x8B:
    case 0x8E:
    case 0xCB: return TableKind::DBase4;
    case 0x8C: unsupported(file, "a dBASE 7 table (version byte 0x8C)");
    case 0xF5:
    case 0xFB: return TableKind::FoxPro;
    case 0x30:
    case 0x31:
    case 0x32: return TableKind::VisualFoxPro;
    default: unsupported(file, "a table of version byte " + hexByte(b[0]));
  }
}

std::string typeShown(int t) {
  if (t >= 32 && t < 127) return std::string(1, static_cast<char>(t));
  return "#" + std::to_string(t);
}

[[noreturn]] void notReadField(const std::string& file, const std::string& named, char type, TableKind kind) {
  unsupported(file,
              named + " of type " + typeShown(static_cast<unsigned char>(type)) + " in a " + kindName(kind) + " table");
}

// The stored field of a descriptor; the C length is read as the low byte
// alone or with the decimals byte as its high byte (`longC`).
StoredField storedField(const unsigned char* d, TableKind kind, bool longC) {
  StoredField s;
  s.type = upperChar(static_cast<char>(d[11]));
  s.len = d[16];
  s.dec = d[17];
  if (kind == TableKind::VisualFoxPro) s.flags = d[18];
  if (s.type == 'C' || (kind == TableKind::VisualFoxPro && (s.type == 'V' || s.type == 'Q'))) {
    if (longC) s.len |= static_cast<std::uint32_t>(d[17]) << 8;
    s.dec = 0;
  }
  return s;
}

// The field as shown (type, width, decimals) for a stored field; throws for
// a width that does not fit its type and for a type not read.
FieldInfo shownField(const StoredField& s, TableKind kind, const std::string& name, const std::string& file) {
  FieldInfo f;
  f.name = name;
  f.len = static_cast<int>(s.len);
  f.dec = s.dec;
  const std::string named = "field " + name;
  const bool vfp = kind == TableKind::VisualFoxPro;
  auto notRead = [&]() { notReadField(file, named, s.type, kind); };
  auto fixedWidth = [&](std::uint32_t width, const char* what) {
    if (s.len != width) damaged(file, named + " is " + what + " of width " + std::to_string(s.len));
  };
  auto as = [&](char type, int len, int dec) {
    f.type = type;
    f.len = len;
    f.dec = dec;
  };
  // Visual FoxPro's binary fields of a fixed width: type, width, what it is,
  // and how it is shown.
  struct Binary {
    char stored;
    std::uint32_t width;
    const char* what;
    char type;
    int len, dec;
  };
  static constexpr Binary kBinary[] = {
      {'I', 4, "an integer", 'N', 11, 0}, {'Y', 8, "a currency", 'N', 20, 4}, {'T', 8, "a date-time", 'D', 8, 0}};
  switch (s.type) {
    case 'V':
    case 'Q':
      if (!vfp) notRead();
      [[fallthrough]];
    case 'C': as('C', f.len, 0); break;
    case 'F':
    case 'N':
      f.type = 'N';
      if (f.len > 0 && f.dec >= f.len)
        damaged(file, named + " has " + std::to_string(f.dec) + " decimals in width " + std::to_string(f.len));
      break;
    case 'D':
      if (s.len != 8) damaged(file, named + " is a date of width " + std::to_string(s.len));
      f.type = 'D';
      break;
    case 'L': as('L', f.len, 0); break;
    case 'B':
      if (!vfp) {  // dBASE's binary memo
        fixedWidth(10, "a memo");
        as('M', 10, 0);
        break;
      }
      fixedWidth(8, "a double");
      as('N', 20, s.dec > 0 && s.dec <= 18 ? s.dec : 2);
      break;
    case 'M':
    case 'G':
    case 'P':
      // Visual FoxPro points at a memo with a 4-byte block number, the others
      // with 10 digits.
      fixedWidth(vfp ? 4 : 10, "a memo");
      as('M', 10, 0);
      break;
    default: {
      const Binary* b =
          std::find_if(std::begin(kBinary), std::end(kBinary), [&](const Binary& x) { return x.stored == s.type; });
      if (!vfp || b == std::end(kBinary)) notReadField(file, named, s.type, kind);
      fixedWidth(b->width, b->what);
      as(b->type, b->len, b->dec);
    }
  }
  if (f.len == 0) damaged(file, named + " has width 0");
  return f;
}

// The descriptors (up to the 0x0D or the header length).
std::vector<const unsigned char*> descriptors(const unsigned char* b, std::uint16_t headerLen) {
  std::vector<const unsigned char*> out;
  for (std::size_t pos = kFixedHeaderLen; pos + kDescriptorLen <= headerLen; pos += kDescriptorLen) {
    if (b[pos] == static_cast<unsigned char>(kHeaderTerminator)) break;
    out.push_back(b + pos);
  }
  return out;
}

std::uint32_t storedLength(const std::vector<const unsigned char*>& ds, TableKind kind, bool longC) {
  std::uint32_t offset = 1;  // byte 0 of a record is the delete flag
  for (const unsigned char* d : ds) offset += storedField(d, kind, longC).len;
  return offset;
}

}  // namespace

const char* kindName(TableKind kind) noexcept {
  switch (kind) {
    case TableKind::DBase3: return "dBASE III";
    case TableKind::DBase4: return "dBASE IV";
    case TableKind::FoxPro: return "FoxPro";
    default: return "Visual FoxPro";
  }
}

DbfHeader parseHeader(std::string_view bytes, std::uint64_t fileSize, const std::string& file) {
  if (bytes.size() < kFixedHeaderLen) damaged(file, "truncated header");
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  DbfHeader h;
  h.version = b[0];
  h.recCount = readLE32(b + kCountOffset);
  h.headerLen = readLE16(b + 8);
  h.recordLen = readLE16(b + 10);
  h.codePage = b[kCodePageOffset];
  if (h.headerLen < kFixedHeaderLen + kDescriptorLen)
    damaged(file, "header length " + std::to_string(h.headerLen) + " leaves no room for a field");
  if (h.headerLen > bytes.size() || h.headerLen > fileSize) damaged(file, "truncated header");
  h.kind = kindOf(b, h.headerLen, file);
  // dBASE IV marks an encrypted table in byte 15 (the others leave it 0).
  if (h.kind != TableKind::VisualFoxPro && b[15] == 0x01) unsupported(file, "an encrypted table");

  const auto ds = descriptors(b, h.headerLen);
  if (ds.empty()) damaged(file, "no fields");
  // A long C field keeps the high byte of its length in the decimals byte
  // (Clipper, FoxPro); other writers leave junk there. Whichever reading
  // adds up to the record length is the one the writer meant.
  bool longC = true;
  std::uint32_t length = storedLength(ds, h.kind, true);
  if (length != h.recordLen && storedLength(ds, h.kind, false) == h.recordLen) {
    longC = false;
    length = h.recordLen;
  }

  std::uint32_t offset = 1, shownOffset = 1;
  int bit = 0;  // the next bit of _NullFlags
  for (const unsigned char* d : ds) {
    StoredField s = storedField(d, h.kind, longC);
    s.offset = offset;
    offset += s.len;
    std::size_t n = 0;
    while (n < 11 && d[n] != 0) ++n;
    std::string name = upperText(rtrimView(std::string_view(reinterpret_cast<const char*>(d), n)));
    if (h.kind == TableKind::VisualFoxPro && (s.type == '0' || (s.flags & kFlagSystem))) {
      // The hidden _NullFlags field: never shown or listed.
      if (s.type == '0') {
        h.nullFlagsOffset = s.offset;
        h.nullFlagsLen = s.len;
      }
      h.storedAsShown = false;
      continue;
    }
    if (name.empty()) damaged(file, "field " + std::to_string(h.fields.size() + 1) + " has no name");
    if (s.type == 'V' || s.type == 'Q') s.varBit = bit++;
    if (s.flags & kFlagNullable) s.nullBit = bit++;
    FieldInfo f = shownField(s, h.kind, name, file);
    f.offset = static_cast<int>(shownOffset);
    shownOffset += static_cast<std::uint32_t>(f.len);
    // Stored as shown: the same bytes at the same place, dBASE III text.
    const bool same = (s.type == f.type || (s.type == 'F' && f.type == 'N')) &&
                      s.len == static_cast<std::uint32_t>(f.len) && s.offset == static_cast<std::uint32_t>(f.offset) &&
                      s.nullBit < 0;
    if (!same) h.storedAsShown = false;
    if (f.type == 'C' && s.type != 'Q' && !(s.flags & kFlagBinary)) {
      h.textMask.resize(shownOffset, 0);
      std::fill(h.textMask.begin() + f.offset, h.textMask.end(), 1);
    }
    h.fields.push_back(std::move(f));
    h.stored.push_back(s);
  }
  if (h.fields.empty()) damaged(file, "no fields");
  if (length != h.recordLen)
    damaged(file, "record length " + std::to_string(h.recordLen) + " does not match the fields (" +
                      std::to_string(length) + ")");
  if (bit > 0 && static_cast<std::uint64_t>(h.nullFlagsLen) * 8 < static_cast<std::uint64_t>(bit))
    damaged(file, "the _NullFlags field is too short for the nullable fields");
  h.shownRecordLen = shownOffset;
  h.textMask.resize(shownOffset, 0);

  const std::uint64_t needed =
      static_cast<std::uint64_t>(h.headerLen) + static_cast<std::uint64_t>(h.recCount) * h.recordLen;
  h.recordsHeld = h.recCount;
  if (needed > fileSize) h.recordsHeld = static_cast<std::uint32_t>((fileSize - h.headerLen) / h.recordLen);
  return h;
}

std::string buildHeader(const std::vector<FieldInfo>& fields, std::uint8_t codePage) {
  bool memo = false;
  int recordLen = 1;
  for (const auto& f : fields) {
    memo = memo || f.type == 'M';
    recordLen += f.len;
  }
  const std::size_t headerLen = kFixedHeaderLen + kDescriptorLen * fields.size() + 2;
  std::string out(headerLen, '\0');
  auto* b = reinterpret_cast<unsigned char*>(out.data());
  b[0] = memo ? 0x83 : 0x03;
  todayStamp(b + 1);
  writeLE32(b + kCountOffset, 0);
  writeLE16(b + 8, static_cast<std::uint16_t>(headerLen));
  writeLE16(b + 10, static_cast<std::uint16_t>(recordLen));
  b[kCodePageOffset] = codePage;
  unsigned char* d = b + kFixedHeaderLen;
  for (const auto& f : fields) {
    std::memcpy(d, f.name.data(), std::min<std::size_t>(f.name.size(), 10));
    d[11] = static_cast<unsigned char>(f.type);
    if (f.type == 'C') {
      d[16] = static_cast<unsigned char>(f.len & 0xFF);
      d[17] = static_cast<unsigned char>(f.len >> 8);
    } else {
      d[16] = static_cast<unsigned char>(f.len);
      d[17] = static_cast<unsigned char>(f.dec);
    }
    d += kDescriptorLen;
  }
  d[0] = static_cast<unsigned char>(kHeaderTerminator);
  d[1] = 0;
  return out;
}

void todayStamp(unsigned char out3[3]) noexcept {
  const std::time_t now = wallClockNow();
  std::tm tm{};
  localtime_r(&now, &tm);
  out3[0] = static_cast<unsigned char>(tm.tm_year);  // years since 1900
  out3[1] = static_cast<unsigned char>(tm.tm_mon + 1);
  out3[2] = static_cast<unsigned char>(tm.tm_mday);
}

}  // namespace qd::dbf
