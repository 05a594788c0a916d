// How long the terminal's input may pause inside a key's sequence before an
// ESC alone counts as the Esc key: the ESCDELAY environment variable in
// milliseconds (the ncurses convention), or a default long enough for an
// arrow key split in transit over a slow ssh link.
#pragma once

namespace qd::term {

// tmux waits as long by default before it takes ESC alone as Esc.
inline constexpr int kDefaultEscapeDelayMs = 500;
inline constexpr int kMaxEscapeDelayMs = 10000;

// The delay ESCDELAY asks for: a whole number of milliseconds from 0 to
// 10000 (larger ones are cut to that); unset, empty or not such a number
// gives the default.
int escapeDelayMs(const char* escdelay) noexcept;

}  // namespace qd::term
