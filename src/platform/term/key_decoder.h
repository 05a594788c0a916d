// Turning what ncurses reads into the platform's key codes: the function-key
// codes of terminfo (including the extended names of modified keys), the
// sequences this backend adds with define_key so that every key decodes
// under xterm, tmux, screen and the Linux console alike, and typed
// characters (Unicode, converted to their CP437 byte).
#pragma once

#include <optional>
#include <span>
#include <string>

namespace qd::term {

// A byte sequence some terminal sends for a key, and the key it stands for.
struct KeySequence {
  std::string bytes;
  int key;
};

// The sequences added on top of terminfo: xterm's normal and application
// cursor modes, the VT220 editing keys, the Linux console's and rxvt's
// function keys, and the xterm modifier forms (Ctrl/Shift/Alt) of the keys
// that have a platform code.
std::span<const KeySequence> extraKeySequences();

// The curses key code an extra sequence is defined as: kExtraKeyBase + its
// index in extraKeySequences().
constexpr int kExtraKeyBase = 0x2000;

// A curses function-key code (KEY_UP, KEY_F(1), an extended code named
// "kHOM5", or an extra sequence's code) as a platform key; nullopt for keys
// the platform has no code for.
std::optional<int> decodeFunctionKey(int cursesCode);

// A typed character as a platform key: control codes as themselves (DEL as
// Backspace 8), text as its CP437 byte; nullopt for characters without one.
std::optional<int> decodeCharacter(char32_t ch);

}  // namespace qd::term
