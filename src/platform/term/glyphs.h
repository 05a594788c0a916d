// How each CP437 byte is drawn on the user's terminal. Under UTF-8 every
// glyph is its Unicode character. A one-byte character set (ISO-8859-1...)
// shows the glyphs it has as themselves; lines, corners, shades and blocks
// it lacks come from the terminal's alternate character set (the VT100 line
// drawing that ncurses knows for every terminal), and the rest as the
// nearest ASCII character, so no UTF-8 byte ever reaches such a terminal.
#pragma once

#include <array>

#include "platform/core/terminal_charset.h"

namespace qd::term {

struct Glyph {
  char32_t ch = U' ';
  bool altCharset = false;  // ch is a VT100 line-drawing letter ('q' is ─)
};

std::array<Glyph, 256> glyphTable(const TerminalCharset& charset);
// How a character beyond code page 437 (a cell of a table's Cyrillic, Greek
// or Polish text) is drawn: as itself where the charset has it, else as its
// ASCII substitute's first letter, else "?".
Glyph glyphOf(char32_t cp, const TerminalCharset& charset);

}  // namespace qd::term
