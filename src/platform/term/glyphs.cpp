// The glyph table: the character set's own characters, else line drawing,
// else ASCII.
#include "platform/term/glyphs.h"

#include <string_view>

#include "platform/core/cp437.h"
#include "platform/core/cp437_text.h"

namespace qd::term {
namespace {

// Chooses what the terminal draws for a CP437 byte or a single code point. glyphTable converts
// each byte to its code point and takes the first answer from the charset, kLineDrawing, kAscii
// and cp437Substitute, in that order; glyphOf goes from the charset straight to the substitute.
// Neither keeps state, so a finished table fits only the charset it was built for.
struct Mapping {
  char32_t cp;
  char to;
};

// VT100 line drawing (the letters of terminfo's acsc): single and double
// lines alike, as the alternate set has single ones only.
constexpr Mapping kLineDrawing[] = {
    {0x2500, 'q'}, {0x2550, 'q'}, {0x2502, 'x'}, {0x2551, 'x'}, {0x250C, 'l'}, {0x2554, 'l'}, {0x2552, 'l'},
    {0x2553, 'l'}, {0x2510, 'k'}, {0x2557, 'k'}, {0x2555, 'k'}, {0x2556, 'k'}, {0x2514, 'm'}, {0x255A, 'm'},
    {0x2558, 'm'}, {0x2559, 'm'}, {0x2518, 'j'}, {0x255D, 'j'}, {0x255B, 'j'}, {0x255C, 'j'}, {0x251C, 't'},
    {0x2560, 't'}, {0x255E, 't'}, {0x255F, 't'}, {0x2524, 'u'}, {0x2563, 'u'}, {0x2561, 'u'}, {0x2562, 'u'},
    {0x252C, 'w'}, {0x2566, 'w'}, {0x2564, 'w'}, {0x2565, 'w'}, {0x2534, 'v'}, {0x2569, 'v'}, {0x2567, 'v'},
    {0x2568, 'v'}, {0x253C, 'n'}, {0x256C, 'n'}, {0x256A, 'n'}, {0x256B, 'n'}, {0x2591, 'a'}, {0x2592, 'a'},
    {0x2593, 'a'}, {0x2588, '0'}, {0x2584, '0'}, {0x2580, '0'}, {0x258C, '0'}, {0x2590, '0'}, {0x25A0, '~'},
    {0x2219, '~'}, {0x00B7, '~'}, {0x2022, '~'}, {0x00B0, 'f'}, {0x00B1, 'g'}, {0x2264, 'y'}, {0x2265, 'z'},
    {0x03C0, '{'}, {0x00A3, '}'}, {0x2191, '-'}, {0x2193, '.'}, {0x2190, ','}, {0x2192, '+'}, {0x25B2, '-'},
    {0x25BC, '.'}, {0x25C4, ','}, {0x25BA, '+'}, {0x2666, '`'},
};

// ASCII for the glyphs neither the set nor line drawing has.
constexpr Mapping kAscii[] = {
    {0x263A, 'o'}, {0x263B, 'o'}, {0x2665, '*'}, {0x2663, '*'}, {0x2660, '*'}, {0x25D8, 'o'}, {0x25CB, 'o'},
    {0x25D9, 'o'}, {0x2642, '*'}, {0x2640, '*'}, {0x266A, '*'}, {0x266B, '*'}, {0x263C, '*'}, {0x2195, '|'},
    {0x203C, '!'}, {0x00B6, 'P'}, {0x00A7, 'S'}, {0x25AC, '_'}, {0x21A8, '|'}, {0x221F, 'L'}, {0x2194, '-'},
    {0x2302, '^'}, {0x20A7, 'P'}, {0x0192, 'f'}, {0x2310, '-'}, {0x03B1, 'a'}, {0x0393, 'G'}, {0x03A3, 'S'},
    {0x03C3, 's'}, {0x03C4, 't'}, {0x03A6, 'F'}, {0x0398, 'O'}, {0x03A9, 'O'}, {0x03B4, 'd'}, {0x221E, '8'},
    {0x03C6, 'f'}, {0x03B5, 'e'}, {0x2229, 'n'}, {0x2261, '='}, {0x2320, '|'}, {0x2321, '|'}, {0x2248, '~'},
    {0x221A, 'v'}, {0x207F, 'n'}, {0x00B2, '2'}, {0x00A0, ' '},
};

// Scans for the first entry with this code point. 0 means not found and can serve as a false
// condition in glyphTable, since no entry maps to NUL.
template <std::size_t N>
char lookup(const Mapping (&table)[N], char32_t cp) noexcept {
  for (const Mapping& m : table)
    if (m.cp == cp) return m.to;
  return 0;
}

}  // namespace

Glyph glyphOf(char32_t cp, const TerminalCharset& charset) {
  if (charset.canShow(cp)) return {cp, false};
  const std::string_view sub = cp437Substitute(cp);
  // Only the first byte is used, so a substitute of several letters still fills one cell: "EUR"
  // would give 'E'. The unsigned cast matters where char is signed: a byte of 0x80 or more would
  // be negative there and pass the ASCII test.
  return {!sub.empty() && static_cast<unsigned char>(sub[0]) < 0x80 ? static_cast<char32_t>(sub[0]) : U'?', false};
}

std::array<Glyph, 256> glyphTable(const TerminalCharset& charset) {
  std::array<Glyph, 256> t{};
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
  // end.
  for (int b = 0; b < 256; ++b) {
    const char32_t u = cp437ToUnicode(static_cast<std::uint8_t>(b));
    Glyph& g = t[static_cast<std::size_t>(b)];
    if (charset.canShow(u)) {
      g.ch = u;
    } else if (char line = lookup(kLineDrawing, u)) {
      // The flag tells this letter from ordinary text: 0x2550 becomes 'q' with altCharset true, a
      // horizontal line, while byte 0x71 stays a plain q.
      g = {static_cast<char32_t>(line), true};
    } else if (char ascii = lookup(kAscii, u)) {
      g.ch = static_cast<char32_t>(ascii);
    } else {
      // Accented letters and the like: their base letter; else "?".
      const std::string_view sub = cp437Substitute(u);
      g.ch = !sub.empty() && static_cast<unsigned char>(sub[0]) < 0x80 ? static_cast<char32_t>(sub[0]) : U'?';
    }
  }
  return t;
}

}  // namespace qd::term
