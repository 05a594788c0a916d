// The byte sequences real terminals send for the keys the program uses,
// whatever TERM says: xterm in normal and application cursor mode, tmux and
// screen (VT220 editing keys), the Linux console, xterm's modifier forms, and
// text typed as UTF-8. Shared by the in-process decoding test and the tmux one.
#pragma once

#include <string>
#include <vector>

#include "platform/console/keys.h"

namespace qd {

struct KeyCase {
  std::string bytes;
  int key;
};

inline const std::vector<KeyCase>& terminalSequences() {
  using namespace key;
  static const std::vector<KeyCase> cases = {
      {"\x1b[A", Up},
      {"\x1b[B", Down},
      {"\x1b[D", Left},
      {"\x1b[C", Right},
      {"\x1bOA", Up},
      {"\x1bOB", Down},
      {"\x1bOD", Left},
      {"\x1bOC", Right},
      {"\x1b[H", Home},
      {"\x1b[F", End},
      {"\x1bOH", Home},
      {"\x1bOF", End},
      {"\x1b[1~", Home},
      {"\x1b[4~", End},
      {"\x1b[5~", PgUp},
      {"\x1b[6~", PgDn},
      {"\x1b[5;5~", CtrlPgUp},
      {"\x1b[6;5~", CtrlPgDn},
      {"\x1b[1;5H", CtrlHome},
      {"\x1b[1;5F", CtrlEnd},
      {"\x1b[1;5D", CtrlLeft},
      {"\x1b[1;5C", CtrlRight},
      {"\x1b[2~", Ins},
      {"\x1b[3~", Del},
      {"\x1bOP", F1},
      {"\x1bOQ", F2},
      {"\x1bOR", F3},
      {"\x1bOS", F4},
      {"\x1b[15~", F5},
      {"\x1b[17~", F6},
      {"\x1b[18~", F7},
      {"\x1b[19~", F8},
      {"\x1b[20~", F9},
      {"\x1b[21~", F10},
      {"\x1b[[A", F1},
      {"\x1b[[B", F2},
      {"\x1b[[E", F5},  // the Linux console
      {"\x1b[1;2P", -10},
      {"\x1b[21;5~", -29},  // Shift-F1, Ctrl-F10
      {"\x1b[Z", ShiftTab},
      {"\x7f", Backspace},
      {"\x08", Backspace},
      {"\t", Tab},
      {"\r", Enter},
      {"\n", CtrlEnter},
      {"\x01", 1},
      {"\x03", 3},
      {"\x11", 17},
      {"\x13", 19},
      {"\x17", 23},
      {"\x1a", 26},
      {"a", 'a'},
      {"Z", 'Z'},
      {" ", ' '},
      {"~", '~'},
      {"\xc3\xa9", 130},
      {"\xc2\xab", 174},
      {"\xe2\x96\x91", 176},  // é « ░ typed as UTF-8
  };
  return cases;
}

}  // namespace qd
