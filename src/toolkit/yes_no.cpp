// MESSYN: a question with two choices in a light-bar menu; true when the
// first choice is taken.
#include <algorithm>

#include "platform/runtime/runtime.h"
#include "platform/ui/menu.h"
#include "toolkit/dialogs.h"
#include "toolkit/windows.h"

namespace qd {

bool messyn(Runtime& rt, std::string_view question, std::string_view choice1, std::string_view choice2) {
  const int len1 = static_cast<int>(choice1.size()), len2 = static_cast<int>(choice2.size());
  const int choicesWidth = 2 + len1 + 2 + len2 + 2;
  const int width = std::max(choicesWidth, 2 + static_cast<int>(question.size()) + 2);
  // The box is centred on column 35 and may start on a half column; the
  // half is dropped (toward zero, also left of the screen), so the sums are
  // made in half columns first.
  const int left2 = 70 - static_cast<int>(question.size());
  const int t = 12, b = t + 3;
  const int l = left2 / 2, r = (left2 + 2 * width) / 2;
  // The two choices, two blanks apart, centred in the box.
  const int c1 = (left2 + 2 * ((width - (choicesWidth - 4)) / 2)) / 2;
  const int c2 = c1 + len1 + 2;

  ScopedWindow window(rt, "MSSG", t, l, b, r);
  rt.screen.say(t + 1, l + 1, question);
  // No message line: keep the menu from writing (or blanking) the caller's.
  const int messageRow = rt.screen.messageRow();
  rt.screen.setMessageRow(0);
  const int choice = menuTo(rt, {{t + 2, c1, std::string(choice1), ""}, {t + 2, c2, std::string(choice2), ""}}, 1);
  rt.screen.setMessageRow(messageRow);
  return choice == 1;
}

}  // namespace qd
