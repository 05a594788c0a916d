// Key decoding tables for the ncurses backend.
#include "platform/term/key_decoder.h"

#include <curses.h>

#include <string_view>
#include <vector>

#include "platform/console/keys.h"
#include "platform/console/screen_buffer.h"

namespace qd::term {
namespace {

// Function keys F1-F10 in their xterm forms: "P" for SS3/CSI 1;m P-S, "15"
// for CSI 15;m ~.
constexpr std::string_view kFunctionKeyIds[10] = {"P", "Q", "R", "S", "15", "17", "18", "19", "20", "21"};

std::vector<KeySequence> buildExtraSequences() {
  using namespace qd::key;
  std::vector<KeySequence> s = {
      // Cursor keys: normal (CSI) and application (SS3) mode.
      {"\x1b[A", Up}, {"\x1b[B", Down}, {"\x1b[C", Right}, {"\x1b[D", Left},
      {"\x1bOA", Up}, {"\x1bOB", Down}, {"\x1bOC", Right}, {"\x1bOD", Left},
      // Home/End in xterm's two modes, VT220 (tmux, screen, Linux) and rxvt.
      {"\x1b[H", Home}, {"\x1b[F", End}, {"\x1bOH", Home}, {"\x1bOF", End},
      {"\x1b[1~", Home}, {"\x1b[4~", End}, {"\x1b[7~", Home}, {"\x1b[8~", End},
      {"\x1b[2~", Ins}, {"\x1b[3~", Del}, {"\x1b[5~", PgUp}, {"\x1b[6~", PgDn},
      // Ctrl with the page, Home/End and cursor keys: xterm, then rxvt.
      {"\x1b[5;5~", CtrlPgUp}, {"\x1b[6;5~", CtrlPgDn}, {"\x1b[1;5H", CtrlHome}, {"\x1b[1;5F", CtrlEnd},
      {"\x1b[1;5D", CtrlLeft}, {"\x1b[1;5C", CtrlRight},
      {"\x1b[5^", CtrlPgUp}, {"\x1b[6^", CtrlPgDn}, {"\x1b[7^", CtrlHome}, {"\x1b[8^", CtrlEnd},
      {"\x1bOd", CtrlLeft}, {"\x1bOc", CtrlRight},
      // Function keys: xterm/VT220, the Linux console (F1-F5), rxvt (F1-F4).
      {"\x1bOP", F1}, {"\x1bOQ", F2}, {"\x1bOR", F3}, {"\x1bOS", F4},
      {"\x1b[15~", F5}, {"\x1b[17~", F6}, {"\x1b[18~", F7}, {"\x1b[19~", F8},
      {"\x1b[20~", F9}, {"\x1b[21~", F10}, {"\x1b[23~", F11}, {"\x1b[24~", F12},
      {"\x1b[[A", F1}, {"\x1b[[B", F2}, {"\x1b[[C", F3}, {"\x1b[[D", F4}, {"\x1b[[E", F5},
      {"\x1b[11~", F1}, {"\x1b[12~", F2}, {"\x1b[13~", F3}, {"\x1b[14~", F4},
      // Shift-Tab (xterm and the Linux console's terminfo form), keypad Enter.
      {"\x1b[Z", ShiftTab}, {"\x1b\t", ShiftTab}, {"\x1bOM", Enter},
  };
  // Shift-, Ctrl- and Alt-F1..F10 in xterm's modifier form (2, 5, 3).
  struct Mod {
    char digit;
    int firstCode;
  };
  for (Mod m : {Mod{'2', -10}, Mod{'5', -20}, Mod{'3', -30}}) {
    for (int i = 0; i < 10; ++i) {
      std::string_view id = kFunctionKeyIds[i];
      std::string seq = id.size() == 1 ? std::string("\x1b[1;") + m.digit + std::string(id)
                                       : std::string("\x1b[") + std::string(id) + ";" + m.digit + "~";
      s.push_back({seq, m.firstCode - i});
    }
  }
  return s;
}

// Function keys by terminfo number: F1-F12 plain; xterm numbers the shifted
// ones 13-24, the Ctrl ones 25-36 and the Alt ones 49-60.
std::optional<int> decodeFunctionNumber(int n) {
  if (n == 1) return key::F1;
  if (n >= 2 && n <= 10) return 1 - n;
  if (n == 11) return key::F11;
  if (n == 12) return key::F12;
  if (n >= 13 && n <= 22) return -10 - (n - 13);
  if (n >= 25 && n <= 34) return -20 - (n - 25);
  if (n >= 49 && n <= 58) return -30 - (n - 49);
  return std::nullopt;
}

std::optional<int> decodeExtendedName(std::string_view name) {
  if (name == "kHOM5") return key::CtrlHome;
  if (name == "kEND5") return key::CtrlEnd;
  if (name == "kPRV5") return key::CtrlPgUp;
  if (name == "kNXT5") return key::CtrlPgDn;
  if (name == "kLFT5") return key::CtrlLeft;
  if (name == "kRIT5") return key::CtrlRight;
  return std::nullopt;
}

}  // namespace

std::span<const KeySequence> extraKeySequences() {
  static const std::vector<KeySequence> table = buildExtraSequences();  // constant after first use
  return table;
}

std::optional<int> decodeFunctionKey(int code) {
  auto extra = extraKeySequences();
  if (code >= kExtraKeyBase && code < kExtraKeyBase + static_cast<int>(extra.size()))
    return extra[static_cast<std::size_t>(code - kExtraKeyBase)].key;
  if (code >= KEY_F(1) && code <= KEY_F(63)) return decodeFunctionNumber(code - KEY_F0);
  switch (code) {
    case KEY_UP: return key::Up;
    case KEY_DOWN: return key::Down;
    case KEY_LEFT: return key::Left;
    case KEY_RIGHT: return key::Right;
    case KEY_HOME: case KEY_A1: case KEY_FIND: return key::Home;
    case KEY_END: case KEY_C1: case KEY_SELECT: return key::End;
    case KEY_PPAGE: case KEY_A3: return key::PgUp;
    case KEY_NPAGE: case KEY_C3: return key::PgDn;
    case KEY_IC: return key::Ins;
    case KEY_DC: return key::Del;
    case KEY_BACKSPACE: return key::Backspace;
    case KEY_BTAB: return key::ShiftTab;
    case KEY_ENTER: return key::Enter;
    case KEY_SUSPEND: return 26;  // the Linux console names Ctrl-Z the suspend key
    default: break;
  }
  if (code > KEY_MAX) {
    if (const char* name = keyname(code)) return decodeExtendedName(name);
  }
  return std::nullopt;
}

std::optional<int> decodeCharacter(char32_t ch) {
  if (ch == 0x7F) return key::Backspace;
  if (ch == 0) return std::nullopt;  // Ctrl-Space: no key of the platform
  if (ch < 0x7F) return static_cast<int>(ch);
  int byte = unicodeToCp437(ch);
  // Only text: a glyph of a control byte (☺ is byte 1) or ⌂ would act as a key.
  if (byte < 128) return std::nullopt;
  return byte;
}

}  // namespace qd::term
