// The light-bar menu: prompts painted in the standard colour, the current
// one in the enhanced colour, its message on the message row.
#include "platform/ui/menu.h"

#include <algorithm>

#include "platform/console/keys.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/wait_state.h"
#include "platform/value/text.h"

namespace qd {

namespace {

int firstNonBlank(const std::string& s) noexcept {
  for (const unsigned char c : textBytes(s))
    if (c != ' ') return c;
  return -1;
}

}  // namespace

int menuTo(Runtime& rt, const std::vector<MenuPrompt>& prompts, int initial) {
  Console& con = rt.console;
  ScreenBuffer& screen = con.screen.buffer();
  const int n = static_cast<int>(prompts.size());
  if (n == 0) return 0;
  HiddenCursor hidden(con);
  const int messageRow = con.screen.messageRow();
  std::size_t shownMessage = 0;  // width of the message on the message row

  for (const MenuPrompt& p : prompts) screen.write(p.row, p.col, p.text, con.screen.standardAttr());
  int cur = std::clamp(initial, 1, n);

  auto paint = [&](int item, bool current) {
    const MenuPrompt& p = prompts[static_cast<std::size_t>(item - 1)];
    screen.write(p.row, p.col, p.text, current ? highlightAttr(con) : con.screen.standardAttr());
  };
  auto showMessage = [&] {
    if (messageRow <= 0) return;
    if (shownMessage > 0) screen.write(messageRow, 0, std::string(shownMessage, ' '), con.screen.standardAttr());
    const std::string& m = prompts[static_cast<std::size_t>(cur - 1)].message;
    screen.write(messageRow, 0, m, con.screen.standardAttr());
    shownMessage = m.size();
  };
  auto moveTo = [&](int item) {
    if (item == cur) return;
    paint(cur, false);
    cur = item;
    paint(cur, true);
    showMessage();
  };

  // All prompts, the current one highlighted (again after a hot key).
  auto paintAll = [&] {
    for (int i = 1; i <= n; ++i) paint(i, i == cur);
  };
  paint(cur, true);
  showMessage();
  const bool wrap = con.settings.on(Setting::Wrap);
  for (;;) {
    con.screen.setCursor(prompts[static_cast<std::size_t>(cur - 1)].row,
                         prompts[static_cast<std::size_t>(cur - 1)].col);
    int k = waitStateKey(rt, {}, paintAll);
    switch (k) {
      case key::Down:
      case key::Right:
        if (cur < n) moveTo(cur + 1);
        else if (wrap) moveTo(1);
        break;
      case key::Up:
      case key::Left:
        if (cur > 1) moveTo(cur - 1);
        else if (wrap) moveTo(n);
        break;
      case key::Home: moveTo(1); break;
      case key::End: moveTo(n); break;
      case key::Enter:
      case key::PgUp:
      case key::PgDn: return cur;
      case key::Esc: return 0;
      default:
        if (k > 32 && k <= 255) {
          // A letter chooses the first prompt from the top that begins with it.
          for (int i = 1; i <= n; ++i) {
            int c = firstNonBlank(prompts[static_cast<std::size_t>(i - 1)].text);
            if (c >= 0 && upperKey(c) == upperKey(k)) {
              moveTo(i);
              return i;
            }
          }
        }
        break;
    }
  }
}

}  // namespace qd
