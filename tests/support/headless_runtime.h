// A runtime on the headless terminal for the tests of the modal screens:
// keys are scripted in, and the 80 x 25 cell buffer is read back.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/runtime/runtime.h"
#include "platform/term/headless_terminal.h"

namespace qd::test {

struct HeadlessRuntime {
  HeadlessTerminal term;
  Runtime rt{term, "/tmp/x/printer"};

  Console& con() { return rt.console; }
  ScreenBuffer& screen() { return rt.screen.buffer(); }

  void keys(std::initializer_list<int> k) { term.feed(k); }
  void type(std::string_view text) { term.feedText(text); }

  // len cells of a row from col, as CP437 bytes.
  std::string text(int row, int col, int len) {
    std::string out;
    for (int c = col; c < col + len; ++c) out += static_cast<char>(rt.screen.buffer().ch(row, c));
    return out;
  }
  std::string row(int r) { return text(r, 0, kCols); }
  std::uint8_t attr(int row, int col) { return rt.screen.buffer().attr(row, col); }
  // True when every cell of the run has the attribute.
  bool attrs(int row, int col, int len, std::uint8_t a) {
    for (int c = col; c < col + len; ++c)
      if (attr(row, c) != a) return false;
    return true;
  }
};

}  // namespace qd::test
