// Field bytes <-> Values for C, N, D and L fields and memo pointers. The
// number and date rules themselves (widths, rounding, YYYYMMDD) are the
// value layer's.
#include "platform/table/field_codec.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/value/dates.h"
#include "platform/value/numbers.h"

namespace qd::dbf {
namespace {

bool isBlankOrNul(std::string_view raw) noexcept {
  for (char c : raw)
    if (c != ' ' && c != '\0') return false;
  return true;
}

void rightAligned(std::string_view text, char* out, std::size_t len) noexcept {
  std::memset(out, ' ', len);
  if (text.size() > len) std::memset(out, '*', len);
  else std::memcpy(out + (len - text.size()), text.data(), text.size());
}

std::int64_t readLE64(const unsigned char* p) noexcept {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return static_cast<std::int64_t>(v);
}

bool bitSet(const char* record, const DbfHeader& h, int bit) noexcept {
  if (bit < 0 || static_cast<std::uint32_t>(bit / 8) >= h.nullFlagsLen) return false;
  const auto byte = static_cast<unsigned char>(record[h.nullFlagsOffset + static_cast<std::uint32_t>(bit / 8)]);
  return (byte >> (bit % 8)) & 1;
}

// The bytes of a V or Q field that hold its value: all of them, or as many
// as its last byte says when its bit of _NullFlags is set.
std::string_view varyingBytes(const StoredField& s, const char* record, const DbfHeader& h) noexcept {
  std::string_view all(record + s.offset, s.len);
  if (!bitSet(record, h, s.varBit) || s.len == 0) return all;
  const auto n = static_cast<unsigned char>(all.back());
  return all.substr(0, std::min<std::size_t>(n, s.len - 1));
}

// One field's shown bytes (f.len at out) from its stored ones.
void showField(const DbfHeader& h, const StoredField& s, const FieldInfo& f, const char* record, const CodePage* cp,
               char* out) noexcept {
  const auto len = static_cast<std::size_t>(f.len);
  const auto* in = reinterpret_cast<const unsigned char*>(record + s.offset);
  if (bitSet(record, h, s.nullBit)) {  // null: merges as empty, tests as EMPTY
    std::memset(out, ' ', len);
    return;
  }
  switch (s.type) {
    case 'C':
    case 'V':
    case 'Q': {
      const std::string_view text =
          s.type == 'C' ? std::string_view(record + s.offset, s.len) : varyingBytes(s, record, h);
      std::memset(out, ' ', len);
      std::memcpy(out, text.data(), std::min(len, text.size()));
      if (cp && s.type != 'Q' && !(s.flags & kFlagBinary)) cp->toCp437(out, len);
      return;
    }
    case 'I': {
      char buf[16];
      const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::int32_t>(readLE32(in)));
      rightAligned(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)), out, len);
      return;
    }
    case 'Y': {  // a 64-bit count of ten-thousandths
      const std::int64_t v = readLE64(in);
      const std::uint64_t mag = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
      char buf[32];
      char* p = buf;
      if (v < 0) *p++ = '-';
      p = std::to_chars(p, buf + sizeof buf, mag / 10000).ptr;
      *p++ = '.';
      for (std::uint64_t unit = 1000, frac = mag % 10000; unit > 0; unit /= 10)
        *p++ = static_cast<char>('0' + frac / unit % 10);
      rightAligned(std::string_view(buf, static_cast<std::size_t>(p - buf)), out, len);
      return;
    }
    case 'B': {
      if (f.type == 'M') break;  // dBASE's binary memo: no text to show
      double d;
      std::memcpy(&d, in, sizeof d);
      const std::string text = formatFixed(d, f.dec);
      rightAligned(text.empty() ? std::string(len + 1, '*') : text, out, len);
      return;
    }
    case 'T': {  // a Julian day and the milliseconds of the day: the date is shown
      const std::string d = dtos(static_cast<std::int32_t>(readLE32(in)));
      std::memcpy(out, d.data(), std::min(len, d.size()));
      return;
    }
    case 'M':
      if (s.len == 4) formatMemoPointer(readLE32(in), out);
      else std::memcpy(out, in, std::min<std::size_t>(len, s.len));
      return;
    case 'G':
    case 'P': break;  // pictures and OLE objects: no text to show
    default:          // N F D L: dBASE III text already
      std::memcpy(out, in, std::min<std::size_t>(len, s.len));
      return;
  }
  std::memset(out, ' ', len);
}

}  // namespace

void convertTexts(const DbfHeader& h, const CodePage& cp, char* records, std::uint32_t count) noexcept {
  // ASCII is the same in every code page read: the records are passed over
  // eight bytes at a time, and only a byte of 128 or more inside a text is
  // looked up.
  if (cp.isUtf8()) {  // characters of several bytes: a field at a time
    for (std::uint32_t r = 0; r < count; ++r)
      for (const FieldInfo& f : h.fields)
        if (f.len > 0 && h.textMask[static_cast<std::size_t>(f.offset)])
          cp.toCp437(records + std::size_t{r} * h.recordLen + static_cast<std::size_t>(f.offset),
                     static_cast<std::size_t>(f.len));
    return;
  }
  const std::size_t n = std::size_t{count} * h.recordLen;
  auto convert = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) {
      const auto b = static_cast<unsigned char>(records[k]);
      if (b >= 0x80 && h.textMask[k % h.recordLen]) records[k] = static_cast<char>(cp.cp437(b));
    }
  };
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, records + i, 8);
    if (w & 0x8080808080808080ull) convert(i, i + 8);
  }
  convert(i, n);
}

void showRecords(const DbfHeader& h, const CodePage* cp, const char* stored, std::uint32_t count,
                 char* shown) noexcept {
  if (h.storedAsShown) {
    std::memcpy(shown, stored, std::size_t{count} * h.recordLen);
    if (cp) convertTexts(h, *cp, shown, count);
    return;
  }
  for (std::uint32_t r = 0; r < count; ++r) {
    const char* in = stored + std::size_t{r} * h.recordLen;
    char* out = shown + std::size_t{r} * h.shownRecordLen;
    out[0] = in[0];  // the delete flag
    for (std::size_t i = 0; i < h.fields.size(); ++i) {
      const FieldInfo& f = h.fields[i];
      showField(h, h.stored[i], f, in, cp, out + f.offset);
    }
  }
}

bool fieldIsNull(const DbfHeader& h, int field, const char* stored) noexcept {
  if (field < 0 || static_cast<std::size_t>(field) >= h.stored.size()) return false;
  return bitSet(stored, h, h.stored[static_cast<std::size_t>(field)].nullBit);
}

std::string_view storedText(const DbfHeader& h, int field, const char* stored) noexcept {
  if (field < 0 || static_cast<std::size_t>(field) >= h.stored.size()) return {};
  const StoredField& s = h.stored[static_cast<std::size_t>(field)];
  if (bitSet(stored, h, s.nullBit)) return {};
  if (s.type == 'V' || s.type == 'Q') return varyingBytes(s, stored, h);
  return {stored + s.offset, s.len};
}

std::optional<std::uint32_t> parseMemoPointer(std::string_view raw) noexcept {
  if (isBlankOrNul(raw)) return 0u;
  std::size_t i = 0;
  while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\0')) ++i;
  std::uint64_t block = 0;
  std::size_t end = i;
  for (; end < raw.size() && raw[end] >= '0' && raw[end] <= '9'; ++end) {
    block = block * 10 + static_cast<unsigned>(raw[end] - '0');
    if (block > 0xFFFFFFFFu) return std::nullopt;
  }
  if (end == i) return std::nullopt;
  for (; end < raw.size(); ++end)
    if (raw[end] != ' ' && raw[end] != '\0') return std::nullopt;
  return static_cast<std::uint32_t>(block);
}

void formatMemoPointer(std::uint32_t block, char* out10) noexcept {
  std::memset(out10, ' ', 10);
  for (int i = 9; i >= 0 && block > 0; --i, block /= 10) out10[i] = static_cast<char>('0' + block % 10);
}

Value decodeField(const FieldInfo& f, std::string_view raw) {
  switch (f.type) {
    case 'N': return fieldNumber(decodeNumber(raw), f.len, f.dec);
    case 'D': return Value::date(decodeDate(raw));
    case 'L': return Value::logic(decodeLogical(raw));
    default: return Value::chr(std::string(raw));
  }
}

bool encodeField(const FieldInfo& f, const Value& v, char* out) {
  const auto len = static_cast<std::size_t>(f.len);
  std::memset(out, ' ', len);
  if (v.isUndef()) return true;
  switch (f.type) {
    case 'C':
      if (!v.isText()) return false;
      std::memcpy(out, v.str().data(), std::min(len, v.str().size()));
      return true;
    case 'N': {
      if (!v.isNum()) return false;
      const std::string s = formatFixed(v.num(), f.dec);
      if (s.empty() || s.size() > len) std::memset(out, '*', len);
      else std::memcpy(out + (len - s.size()), s.data(), s.size());
      return true;
    }
    case 'D': {
      if (!v.isDate()) return false;
      const std::string s = dtos(v.day());
      std::memcpy(out, s.data(), std::min(len, s.size()));
      return true;
    }
    case 'L':
      if (!v.isLogic()) return false;
      out[0] = v.logic() ? 'T' : 'F';
      return true;
    default: return false;
  }
}

}  // namespace qd::dbf
