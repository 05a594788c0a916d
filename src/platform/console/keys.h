// Key codes of the platform's numbering.
#pragma once

namespace qd::key {
// Some codes have two names: 1 is CtrlA and Home, 2 CtrlB and CtrlRight, 22 CtrlV and Ins, 23
// CtrlW and CtrlEnd. A switch cannot have separate cases for such a pair.
constexpr int CtrlA = 1, CtrlB = 2, CtrlT = 20, CtrlU = 21, CtrlV = 22, CtrlW = 23, CtrlY = 25;
constexpr int Up = 5, Down = 24, Left = 19, Right = 4, Home = 1, End = 6;
constexpr int PgUp = 18, PgDn = 3, CtrlPgUp = 31, CtrlPgDn = 30, CtrlHome = 29, CtrlEnd = 23;
constexpr int CtrlLeft = 26, CtrlRight = 2, Ins = 22, Del = 7, Backspace = 8, Tab = 9;
constexpr int ShiftTab = 271, Enter = 13, CtrlEnter = 10, Esc = 27, Space = 32, CtrlBackspace = 127;
constexpr int F1 = 28, F2 = -1, F3 = -2, F4 = -3, F5 = -4, F6 = -5, F7 = -6, F8 = -7, F9 = -8, F10 = -9;
constexpr int F11 = -40, F12 = -41;
}  // namespace qd::key
