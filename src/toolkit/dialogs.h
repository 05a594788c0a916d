// Modal dialogs: message box (MSG), yes/no question (MESSYN), please-wait box
// (PLSWAIT), one- to four-field entry box (ONE_READ) and the printer-ready
// check (P_READY). Each draws in a named window in the pop-up colour and puts
// the screen and colour back before it returns. Dialogs report nothing about
// Esc: a caller that must know reads the last key (27) right after the call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.h"

namespace qd {

class Runtime;

// MSG(line1 ... line9): window "MESS", rows 8 to 10 + n, centred on the
// longest line; waits for a key (it stays the last key). Lines beyond the
// ninth are ignored.
void msg(Runtime& rt, const std::vector<std::string>& lines);

// MESSYN(question [, choice1, choice2]): window "MSSG" from row 12, centred
// on column 35 by the question; true when the first choice ("YES" unless
// given) is taken, false for the second ("NO") and for Esc.
bool messyn(Runtime& rt, std::string_view question, std::string_view choice1 = "YES", std::string_view choice2 = "NO");

// PLSWAIT(.T. [, message]) opens window "PL_WAIT" (rows 10-12, columns
// 20-60) and keeps the caller's colour current; PLSWAIT(.F.) closes it when
// open.
void plswait(Runtime& rt, bool boxOn, std::string_view message = "Please wait...");
// True while the please-wait box is open.
bool plswaitOpen(const Runtime& rt);

// One field of ONE_READ: a prompt, the variable edited in place, its edit
// template ("" for none) and the variable's name (READVAR, may be empty).
struct ReadField {
  std::string prompt;
  Value* var = nullptr;
  std::string picture;
  std::string name;
};
// ONE_READ(prompt1, var1, picture1 [, ... up to four]): window "MSSG" at rows
// 6 to 7 + 2n, columns 10 to a right edge wide enough for each prompt and each
// value; one full-screen edit over the fields. Fields after the fourth are
// ignored; with none it shows nothing.
void one_read(Runtime& rt, const std::vector<ReadField>& fields);
void one_read(Runtime& rt, std::string_view prompt, Value& var, std::string_view picture, std::string_view name = {});

// P_READY: true at once when the printer is ready; otherwise asks with MSG
// until it is (true) or the user presses Esc (false).
bool p_ready(Runtime& rt);

}  // namespace qd
