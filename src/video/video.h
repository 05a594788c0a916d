// Direct video and keyboard primitives: attribute painting, framed boxes with
// shadows and direct text output written straight into the 80 x 25 cell
// buffer (the program's video memory), the attribute bytes of the current
// colour pairs, and the keyboard's lock state (Caps Lock on/off, KEYBD).
//
// Cells outside the screen are clipped; an attribute is its low byte. The
// routines move no cursor, change no colour and echo nothing.
#pragma once

#include <string_view>

namespace qd {

class Runtime;

// The default frame: corners, edges and a blank interior (CP437).
inline constexpr std::string_view kDefaultFrame = "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3\x20";

// ATT(top, left, bottom, right, attribute): attributes only.
void att(Runtime& rt, int top, int left, int bottom, int right, int attr);
// ATT(..., attribute, fill): attributes and the first byte of fill as
// character (code 0 when fill is empty).
void att(Runtime& rt, int top, int left, int bottom, int right, int attr, std::string_view fill);

// BXX(top, left, bottom, right): box in the standard colour, no shadow.
void bxx(Runtime& rt, int top, int left, int bottom, int right);
// BXX(..., attribute): box in that attribute, no shadow.
void bxx(Runtime& rt, int top, int left, int bottom, int right, int attr);
// BXX(..., attribute, shadow position): shadow in attribute 7 (light grey on
// black) on the keypad side 1, 3, 7 or 9; any other position shows none.
void bxx(Runtime& rt, int top, int left, int bottom, int right, int attr, int shadowPos);
// BXX(..., attribute, shadow position, shadow attribute).
void bxx(Runtime& rt, int top, int left, int bottom, int right, int attr, int shadowPos, int shadowAttr);

// PRNT(row, column, text, attribute): one cell per byte; text past column 79
// goes on at column 0 of the next row (clipped after the last cell).
void prnt(Runtime& rt, int row, int col, std::string_view text, int attr);

// Attribute bytes of the standard, enhanced and unselected (fifth) pairs of
// the current colour setting: background * 16 + foreground.
int standard(const Runtime& rt);
int enhanced(const Runtime& rt);
int unselected(const Runtime& rt);

// Keyboard lock state (the console's flag byte: 0x80 insert, 0x40 Caps Lock,
// 0x20 Num Lock, 0x10 Scroll Lock).
void capslock(Runtime& rt);  // sets Caps Lock, other bits untouched
void capsloff(Runtime& rt);  // clears Caps Lock, other bits untouched
// KEYBD(n): n = 1 insert, 2 Caps Lock, 3 Num Lock, 4 Scroll Lock; false for
// any other n.
bool keybd(const Runtime& rt, int n);

}  // namespace qd
