// Field bytes <-> Values for C, N, D and L fields and memo pointers. The
// number and date rules themselves (widths, rounding, YYYYMMDD) are the
// value layer's.
#include "platform/table/field_codec.h"

#include <algorithm>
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

}  // namespace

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
    case 'N':
      return fieldNumber(parseFieldNumber(raw), f.len, f.dec);
    case 'D':
      return Value::date(dateFromDtos(raw));
    case 'L':
      return Value::logic(!raw.empty() &&
                          (raw[0] == 'T' || raw[0] == 't' || raw[0] == 'Y' || raw[0] == 'y'));
    default:
      return Value::chr(std::string(raw));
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
      if (s.empty() || s.size() > len)
        std::memset(out, '*', len);
      else
        std::memcpy(out + (len - s.size()), s.data(), s.size());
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
    default:
      return false;
  }
}

}  // namespace qd::dbf
