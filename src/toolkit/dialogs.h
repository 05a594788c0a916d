// Modal dialogs: message box (MSG), yes/no question (MESSYN), please-wait box
// (PLSWAIT), one- to four-field entry box (ONE_READ) and the printer-ready
// check (P_READY). Each draws in a named window in the pop-up colour and puts
// the screen and colour back before it returns. Dialogs report nothing about
// Esc: a caller that must know reads the last key (27) right after the call.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.h"

namespace qd {

class Runtime;

// MSG(line1 ... line9): window "MESS", rows 8 to 10 + n, centred on the
// longest line; waits for a key (it stays the last key). Lines beyond the
// ninth are ignored. Returns "".
std::string msg(Runtime& rt, const std::vector<std::string>& lines);

// MESSYN(question [, ...]): window "MSSG"; true when the first choice is taken,
// false for the second and for Esc. The forms:
//   messyn(q)                          "YES"/"NO", top 12, left from q
//   messyn(q, choice1, choice2)        the given choices, default position
//   messyn(q, choice1, choice2, t, l)  the given choices at top t, left l
//   messyn(q, t, l)                    "YES"/"NO" at top t, left l
//   messyn(q, t, l, choice1, choice2)  the given choices at top t, left l
bool messyn(Runtime& rt, std::string_view question);
bool messyn(Runtime& rt, std::string_view question, std::string_view choice1,
            std::string_view choice2);
bool messyn(Runtime& rt, std::string_view question, std::string_view choice1,
            std::string_view choice2, double top, double left);
bool messyn(Runtime& rt, std::string_view question, double top, double left);
bool messyn(Runtime& rt, std::string_view question, double top, double left,
            std::string_view choice1, std::string_view choice2);
// MESSYN with its arguments as given (by count and by the type of the second):
// a logical, or "" when called with no argument at all.
Value messyn(Runtime& rt, std::span<const Value> args);

// PLSWAIT(.T. [, message [, top, left, bottom, right]]) opens window
// "PL_WAIT" ("Please wait..." by default, rows 10-12, columns 20-60) and
// keeps the caller's colour current; PLSWAIT(.F.) closes it when open. The
// coordinates live in the public PLS_TOP, PLS_LEFT, PLS_BOT, PLS_RIGHT while
// it is open. Returns "".
std::string plswait(Runtime& rt, bool boxOn);
std::string plswait(Runtime& rt, bool boxOn, std::string_view message);
std::string plswait(Runtime& rt, bool boxOn, std::string_view message, double top, double left,
                    double bottom, double right);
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
// ignored; with none it shows nothing. Returns "".
std::string one_read(Runtime& rt, const std::vector<ReadField>& fields);
std::string one_read(Runtime& rt, std::string_view prompt, Value& var, std::string_view picture,
                     std::string_view name = {});

// P_READY: true at once when the printer is ready; otherwise asks with MSG
// until it is (true) or the user presses Esc (false).
bool p_ready(Runtime& rt);

}  // namespace qd
