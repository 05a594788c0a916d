// ONE_READ: an entry box for one to four variables, each under its prompt,
// sized to fit every prompt and every current value.
#include <algorithm>
#include <cctype>

#include "platform/runtime/runtime.h"
#include "platform/ui/get_read.h"
#include "toolkit/dialogs.h"
#include "toolkit/environment.h"
#include "toolkit/value_to_text.h"
#include "toolkit/windows.h"

namespace qd {

namespace {
constexpr std::size_t kMaxFields = 4;
}

// Measures all fields first, because the window needs its final width before anything is drawn,
// then writes the prompts, collects the entry fields and runs a single edit over them.
void one_read(Runtime& rt, const std::vector<ReadField>& fields) {
  const std::size_t n = std::min(fields.size(), kMaxFields);
  if (n == 0) return;
  const int top = 6, left = 10;
  const int bottom = top + 2 * static_cast<int>(n) + 1;
  // The box is never narrower than this. A 20-character prompt moves the edge from 24 to 10 + 20 +
  // 2 = 32.
  int right = left + 14;
  for (std::size_t i = 0; i < n; ++i) {
    right = std::max(right, left + static_cast<int>(fields[i].prompt.size()) + 2);
    if (fields[i].var) {
      right = std::max(right, left + static_cast<int>(var2char(rt, *fields[i].var).size()) + 2);
    }
  }

  ScopedWindow window(rt, "MSSG", top, left, bottom, right);
  // Read before the cursor is forced on, so that the end of the function can tell whether to
  // switch it off again.
  const bool cursorWasOn = t_stat(rt, 6);
  rt.settings.set(Setting::Cursor, true);
  rt.screen.showCursor(true);

  rt.screen.setCursor(top, left);
  std::vector<GetField> gets;
  for (std::size_t i = 0; i < n; ++i) {
    // Two rows per field: the first has its prompt on row 7 and its value on row 8, the second
    // uses 9 and 10.
    const int row = top + 2 * static_cast<int>(i);
    rt.screen.say(row + 1, left + 1, fields[i].prompt);
    // A field without a variable shows its prompt but gets no entry.
    if (!fields[i].var) continue;
    GetField g;
    g.row = row + 2;
    g.col = left + 1;
    g.var = fields[i].var;
    g.picture = fields[i].picture;
    g.name = MemVars::normalize(fields[i].name);
    gets.push_back(std::move(g));
  }
  if (!gets.empty()) readGets(rt, gets);

  if (!cursorWasOn) {
    rt.settings.set(Setting::Cursor, false);
    rt.screen.showCursor(false);
  }
}

void one_read(Runtime& rt, std::string_view prompt, Value& var, std::string_view picture, std::string_view name) {
  one_read(rt, {ReadField{std::string(prompt), &var, std::string(picture), std::string(name)}});
}

}  // namespace qd
