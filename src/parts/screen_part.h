// The entry of the screen part (parts/screen_part.cpp), built apart from
// the program and loaded by it when the full screen starts.
#pragma once

#include <memory>

#include "platform/console/terminal.h"

extern "C" {
// The terminal of stdin/stdout under $TERM, as openTerminal() opens it;
// throws std::runtime_error when it cannot be used. The caller owns it.
qd::Terminal* quilldoc_open_screen();
}

namespace qd {

inline constexpr const char* kScreenPartFile = "quilldoc-screen.so";
inline constexpr const char* kScreenPartEntry = "quilldoc_open_screen";

}  // namespace qd
