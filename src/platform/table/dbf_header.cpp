// Parsing and building .DBF headers (see dbf_header.h).
#include "platform/table/dbf_header.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "platform/table/table_errors.h"

namespace qd::dbf {
namespace {

char upper(char c) noexcept { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

FieldInfo parseDescriptor(const unsigned char* d, std::size_t index, const std::string& file) {
  FieldInfo f;
  std::size_t n = 0;
  while (n < 11 && d[n] != 0) ++n;
  f.name.assign(reinterpret_cast<const char*>(d), n);
  while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
  for (auto& c : f.name) c = upper(c);
  const std::string which = "field " + std::to_string(index + 1);
  if (f.name.empty()) damaged(file, which + " has no name");
  f.type = upper(static_cast<char>(d[11]));
  f.len = d[16];
  f.dec = d[17];
  const std::string named = "field " + f.name;
  switch (f.type) {
    case 'C':
      // Character fields over 255 bytes keep the high byte of the length in
      // the decimals byte.
      f.len = d[16] | (d[17] << 8);
      f.dec = 0;
      break;
    case 'F':  // a float field is numeric text too
      f.type = 'N';
      [[fallthrough]];
    case 'N':
      if (f.len > 0 && f.dec >= f.len)
        damaged(file, named + " has " + std::to_string(f.dec) + " decimals in width " + std::to_string(f.len));
      break;
    case 'D':
      if (f.len != 8) damaged(file, named + " is a date of width " + std::to_string(f.len));
      break;
    case 'L':
      f.dec = 0;
      break;
    case 'M':
      if (f.len != 10) damaged(file, named + " is a memo of width " + std::to_string(f.len));
      f.dec = 0;
      break;
    default: {
      const int t = d[11];
      std::string shown = named + " has the unknown type ";
      if (t >= 32 && t < 127) {
        shown += static_cast<char>(t);
      } else {
        shown += '#';
        shown += std::to_string(t);
      }
      damaged(file, shown);
    }
  }
  if (f.len == 0) damaged(file, named + " has width 0");
  return f;
}

}  // namespace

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

  // Descriptors end at 0x0D or at the header length, whichever comes first.
  int offset = 1;  // byte 0 of a record is the delete flag
  for (std::size_t pos = kFixedHeaderLen; pos + kDescriptorLen <= h.headerLen; pos += kDescriptorLen) {
    if (b[pos] == static_cast<unsigned char>(kHeaderTerminator)) break;
    FieldInfo f = parseDescriptor(b + pos, h.fields.size(), file);
    f.offset = offset;
    offset += f.len;
    h.fields.push_back(std::move(f));
  }
  if (h.fields.empty()) damaged(file, "no fields");
  if (offset != h.recordLen)
    damaged(file, "record length " + std::to_string(h.recordLen) + " does not match the fields (" +
                      std::to_string(offset) + ")");
  const std::uint64_t needed =
      static_cast<std::uint64_t>(h.headerLen) + static_cast<std::uint64_t>(h.recCount) * h.recordLen;
  if (needed > fileSize) {
    const std::uint64_t holds = (fileSize - h.headerLen) / h.recordLen;
    damaged(file, "record count " + std::to_string(h.recCount) + " larger than the file holds (" +
                      std::to_string(holds) + ")");
  }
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
  const std::time_t now = std::time(nullptr);
  std::tm tm {};
  localtime_r(&now, &tm);
  out3[0] = static_cast<unsigned char>(tm.tm_year);  // years since 1900
  out3[1] = static_cast<unsigned char>(tm.tm_mon + 1);
  out3[2] = static_cast<unsigned char>(tm.tm_mday);
}

}  // namespace qd::dbf
