// The screen's side of line output: the text not written to the screen yet,
// its colour, and the rows it scrolled in (private to the screen's sources).
#pragma once

#include <cstdint>
#include <string>

#include "platform/console/screen.h"
#include "platform/console/scroll_tail.h"

namespace qd {

struct Screen::Lines {
  static constexpr std::size_t kTextLimit = 32 * 1024;
  std::string text;
  std::uint8_t textAttr = 7;
  ScrollTail scrollTail;
};

}  // namespace qd
