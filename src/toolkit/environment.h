// Saving and restoring the console environment around a subsystem: the screen,
// the keyboard lock states, the colour setting, the ON/OFF settings, READEXIT
// and the hot keys, captured in one environment text of 4077 + 19 x (number of
// hot keys) bytes:
//   1-4000     the whole screen (character, attribute per cell, row by row)
//   4001-4004  "T"/"F": insert, Caps Lock, Num Lock, Scroll Lock
//   4005-4034  the colour setting, blank-filled to 30
//   4035-4053  "T"/"F" for settings 1-19 (T_STAT numbers)
//   4054-4074  blanks
//   4075       "T"/"F": READEXIT
//   4076-4077  number of hot keys, right-aligned
//   then per hot key: the key code right-aligned in 4, the procedure name
//   blank-filled to 15.
#pragma once

#include <string>
#include <string_view>

#include "platform/value/value.h"

namespace qd {

class Runtime;

inline constexpr std::size_t kEnvFixedSize = 4077;
inline constexpr std::size_t kEnvHotKeySize = 19;

// SAVE__ENV
std::string save_env(Runtime& rt);
// REST__ENV: settings, READEXIT, hot keys (added to what is assigned now),
// screen, insert mode, Caps Lock, colour, in that order.
void rest_env(Runtime& rt, std::string_view env);

// T_STAT(n): setting n (1-19) is ON; false for any other number.
bool t_stat(const Runtime& rt, int n);

// SETK([keys [, names]]): the number of hot-key assignments; fills element i
// of keys (numbers) and names (texts) for each assignment i that fits. A null
// pointer stands for an argument that is not an array.
int setk(Runtime& rt, ArrayData* keys = nullptr, ArrayData* names = nullptr);

// CTRLW: replaces the type-ahead with one Ctrl-W (23).
void ctrlw(Runtime& rt);
// Makes the toolkit's key procedures (CTRLW) known to the console, so that
// SET KEY n TO CTRLW (and a restored environment naming it) can run it.
void registerToolkitProcedures(Runtime& rt);

}  // namespace qd
