// Texts the xBase way: comparisons, trims, case, SOUNDEX, AT, STRTRAN.
#include "platform/value/text.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace qd {

// Compares, searches, trims and rewrites byte strings passed as views. The trims return part of
// the caller's bytes, which must outlive the result, while the rewriting functions build new
// strings. The two comparisons that ignore case differ in what they fold: one uses upperChar and
// so a-z only, the other the constant table kCapitals, which adds the accented pairs. Nothing is
// kept between calls, so they may come in any order.
int compareText(std::string_view a, std::string_view b, bool exact) noexcept {
  std::size_t la = a.size(), lb = b.size();
  if (exact) {
    while (la > lb && a[la - 1] == ' ') --la;
    while (lb > la && b[lb - 1] == ' ') --lb;
  }
  std::size_t n = la < lb ? la : lb;
  // An empty view may hold a null pointer, which memcmp must not be given even for zero bytes.
  if (n > 0) {
    int c = std::memcmp(a.data(), b.data(), n);  // memcmp compares unsigned bytes
    if (c != 0) return c < 0 ? -1 : 1;
  }
  if (la == lb) return 0;
  if (la > lb) return exact ? 1 : 0;
  return -1;
}

bool containsText(std::string_view a, std::string_view b) noexcept {
  // find reports position 0 for an empty needle, so without the first test an empty text would
  // occur in every text.
  return !a.empty() && b.find(a) != std::string_view::npos;
}

std::size_t atPosition(std::string_view a, std::string_view b) noexcept {
  if (a.empty()) return 0;
  std::size_t p = b.find(a);
  return p == std::string_view::npos ? 0 : p + 1;
}

bool isBlankText(std::string_view s) noexcept {
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

std::string_view rtrimView(std::string_view s) noexcept {
  // Eight bytes at a time over the blanks that pad a character field; in
  // the word holding the last other byte, the blanks after it are counted
  // from its bits at once.
  std::size_t n = s.size();
  constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
  for (std::uint64_t w; n >= 8; n -= 8) {
    // memcpy reads the word at any alignment, which a cast pointer may not do.
    std::memcpy(&w, s.data() + n - 8, 8);
    if (w == kBlanks) continue;
    // In little-endian order the last character is the word's top byte. For "ABCDE" and three
    // blanks the XOR leaves three zero bytes on top, countl_zero gives 25 and the division 3, so
    // three characters go. Other byte orders leave the word to the loop below.
    if constexpr (std::endian::native == std::endian::little)
      return s.substr(0, n - static_cast<std::size_t>(std::countl_zero(w ^ kBlanks) / 8));
    break;
  }
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

std::string_view ltrimView(std::string_view s) noexcept {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
  return s.substr(i);
}

std::string_view trimBlanks(std::string_view s) noexcept {
  s = rtrimView(s);
  // After rtrimView a text of blanks only is empty, and substr would throw on the npos found here.
  const std::size_t first = s.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : s.substr(first);
}

bool equalIgnoringCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upperChar(a[i]) != upperChar(b[i])) return false;
  return true;
}

namespace {

// Each CP437 byte's capital: A-Z, and the accented letters that have both
// forms in the code page (Ç ç, Ü ü, É é, Ä ä, Å å, Æ æ, Ö ö, Ñ ñ).
constexpr std::array<unsigned char, 256> kCapitals = [] {
  std::array<unsigned char, 256> t{};
  // Each byte starts as its own capital, so one without a pair equals only itself.
  for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c);
  for (int c = 'a'; c <= 'z'; ++c) t[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c - 32);
  constexpr std::pair<int, int> accented[] = {{0x87, 0x80}, {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E},
                                              {0x86, 0x8F}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}};
  for (const auto& [small, capital] : accented)
    t[static_cast<std::size_t>(small)] = static_cast<unsigned char>(capital);
  return t;
}();

}  // namespace

bool equalIgnoringLetterCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (kCapitals[static_cast<unsigned char>(a[i])] != kCapitals[static_cast<unsigned char>(b[i])]) return false;
  return true;
}

std::string upperText(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = upperChar(c);
  return r;
}

std::string lowerText(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}

// Writes exactly four characters and no terminator. "Pfister" gives P236: f shares the code 1 of P
// and is dropped, then s, t and r add 2, 3 and 6.
void soundexCode(std::string_view s, char* out4) noexcept {
  int n = 0;
  char prev = 0;
  for (const char ch : s) {
    const char c = upperChar(ch);
    if (c < 'A' || c > 'Z') continue;  // not a letter: skipped, the run goes on
    const char code = soundexDigit(c);
    if (n == 0) {
      out4[n++] = c;
    } else if (code != '0' && code != prev) {
      out4[n++] = code;
      if (n == 4) return;
    }
    // Zero codes are remembered too, so a vowel between two letters of equal code lets the second
    // one count. The first letter's code is kept as well, though the letter itself is written.
    prev = code;
  }
  while (n < 4) out4[n++] = '0';
}

std::string soundex(std::string_view s) {
  std::string r(4, '0');
  soundexCode(s, r.data());
  return r;
}

std::string strtran(std::string_view s, std::string_view find, std::string_view repl, long start, long count,
                    std::size_t limit) {
  // An empty find would match at pos without moving it on, and the loop would not end.
  if (find.empty() || count == 0) return std::string(s);
  if (start < 1) start = 1;
  std::string r;
  r.reserve(s.size());
  long seen = 0, done = 0;
  std::size_t pos = 0;
  while (pos < s.size()) {
    std::size_t hit = s.find(find, pos);
    if (hit == std::string_view::npos) break;
    // seen counts each occurrence and done only the replaced ones: "a-a-a" with a to b, start 2
    // and count 1, gives "a-b-a".
    ++seen;
    r.append(s.substr(pos, hit - pos));
    if (seen >= start && (count < 0 || done < count)) {
      if (r.size() + repl.size() > limit) throw std::length_error("strtran");
      r.append(repl);
      ++done;
    } else {
      r.append(find);
    }
    // The search resumes behind the whole match, so matches do not overlap and replacement text is
    // not searched again.
    pos = hit + find.size();
  }
  r.append(s.substr(pos));
  return r;
}

}  // namespace qd
