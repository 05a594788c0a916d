// .MEM file bytes <-> memory-variable entries (layout in mem_file.h).
#include "platform/memvar/mem_file.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/core/errors.h"
#include "platform/value/numbers.h"
#include "platform/value/text.h"

namespace qd::memfile {
namespace {

constexpr std::size_t kHeader = 32;
constexpr char kEndOfFile = 0x1A;

// Shifting takes the low byte first whatever the host's byte order: 1.0 becomes six zero bytes,
// then F0 3F. getDouble() reverses this.
void putDouble(std::string& out, double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

double getDouble(const unsigned char* p) noexcept {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

std::string header(const std::string& name, char type, unsigned char b16, unsigned char b17) {
  std::string h(kHeader, '\0');
  // At most 10 bytes are copied, so byte 10 stays NUL from the fill. decode() rejects a name
  // without that terminator.
  std::memcpy(h.data(), name.data(), name.size() > 10 ? 10 : name.size());
  h[11] = static_cast<char>(static_cast<unsigned char>(type) | 0x80);
  h[16] = static_cast<char>(b16);
  h[17] = static_cast<char>(b17);
  return h;
}

// It never returns, and decode() relies on that: the checks that call it guard the reads that
// follow them.
[[noreturn]] void damaged(const std::string& fileName, const std::string& what) {
  throw DatabaseError("Memory file " + fileName + " is damaged: " + what);
}

}  // namespace

std::string encode(const std::vector<Entry>& entries) {
  std::string out;
  for (const Entry& e : entries) {
    const Value& v = e.value;
    switch (v.kind()) {
      case Kind::Char:
      case Kind::Memo: {
        // The limit keeps the length with its NUL at 65535 or less, the most that the two header
        // bytes can hold.
        if (v.str().size() > kMaxText) throw OtherError("String too long to save: " + e.name);
        std::size_t len = v.str().size() + 1;
        // A text of 300 bytes has length 301, stored as 45 in byte 16 and 1 in byte 17: 45 + 1 *
        // 256 = 301.
        out += header(e.name, 'C', static_cast<unsigned char>(len & 0xFF), static_cast<unsigned char>(len >> 8));
        out += v.str();
        out.push_back('\0');
        break;
      }
      case Kind::Num: {
        int total = strLength(v.width(), v.dec());
        // Width and decimals get one header byte each, so both are clamped to fit instead of
        // wrapping round.
        if (total < 1) total = 1;
        if (total > 255) total = 255;
        int dec = v.dec() < 0 ? 0 : v.dec() > 255 ? 255 : v.dec();
        out += header(e.name, 'N', static_cast<unsigned char>(total), static_cast<unsigned char>(dec));
        putDouble(out, v.num());
        break;
      }
      case Kind::Date:
        out += header(e.name, 'D', 1, 0);
        putDouble(out, static_cast<double>(v.day()));
        break;
      case Kind::Logic:
        out += header(e.name, 'L', 1, 0);
        out.push_back(v.logic() ? 1 : 0);
        break;
      default: break;
    }
  }
  out.push_back(kEndOfFile);
  return out;
}

std::vector<Entry> decode(std::string_view bytes, const std::string& fileName) {
  std::vector<Entry> entries;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t size = bytes.size(), pos = 0;
  while (pos < size) {
    // The end mark is looked for only where a header would start, so a 0x1A inside a value does no
    // harm. A file without the mark simply ends with its bytes.
    if (p[pos] == kEndOfFile) break;
    // `pos` is below `size` here, so the subtraction cannot wrap, as adding to `pos` might.
    if (size - pos < kHeader) damaged(fileName, "a variable header is cut short");
    const unsigned char* h = p + pos;
    std::size_t nameLen = 0;
    while (nameLen < 11 && h[nameLen] != 0) ++nameLen;
    if (nameLen == 0) damaged(fileName, "a variable has no name");
    if (nameLen > 10) damaged(fileName, "a variable name is not terminated");
    Entry e;
    e.name = upperText(std::string_view(reinterpret_cast<const char*>(h), nameLen));
    // Masking off bit 7 means a type byte written without that bit is accepted too.
    char type = static_cast<char>(h[11] & 0x7F);
    pos += kHeader;
    std::size_t need = 0;
    switch (type) {
      case 'C': need = static_cast<std::size_t>(h[16]) | (static_cast<std::size_t>(h[17]) << 8); break;
      case 'N':
      case 'D': need = 8; break;
      case 'L': need = 1; break;
      default: damaged(fileName, "variable " + e.name + " has an unknown type");
    }
    // This must stay ahead of the second switch, which reads `need` bytes at `d` without further
    // checks.
    if (size - pos < need) damaged(fileName, "the value of " + e.name + " is cut short");
    const unsigned char* d = p + pos;
    switch (type) {
      case 'C': {
        // The length counts the closing NUL; a text may hold NULs itself.
        std::size_t len = need > 0 ? need - 1 : 0;
        // A stored length of 0, without even the NUL, is accepted as an empty text.
        e.value = Value::chr(std::string(reinterpret_cast<const char*>(d), len));
        break;
      }
      case 'N': {
        double v = getDouble(d);
        int total = h[16], dec = h[17];
        if (dec > 15) dec = 15;
        int width = intWidthOf(total, dec);
        // When the stored width leaves no room for the integer part, the width is worked out from
        // the value. Infinities and NaN are read as 0.
        if (width < 1 || total < 1) width = resultWidth(std::isfinite(v) ? v : 0.0);
        e.value = Value::num(std::isfinite(v) ? v : 0.0, width, dec);
        break;
      }
      case 'D': {
        double v = getDouble(d);
        // Only whole day numbers a date can hold; anything else is empty.
        std::int32_t day = 0;
        // The range is tested before the cast because converting a double that does not fit an
        // int32 is undefined behaviour.
        if (std::isfinite(v) && v >= 0 && v < 100000000.0) day = static_cast<std::int32_t>(v);
        e.value = Value::date(day);
        break;
      }
      // Only 'L' gets here, since the first switch has rejected unknown types. Any non-zero byte
      // is true.
      default: e.value = Value::logic(d[0] != 0); break;
    }
    pos += need;
    entries.push_back(std::move(e));
  }
  return entries;
}

}  // namespace qd::memfile
