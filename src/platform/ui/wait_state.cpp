// Key reading of the modal screens: hot-key dispatch before a screen sees a key.
#include "platform/ui/wait_state.h"

#include "platform/runtime/runtime.h"

namespace qd {

// Modal screens read their keys through one loop here, and the two guard classes below borrow
// screen state and give it back on destruction. A key that runs a hot-key procedure never leaves
// the loop: the wait starts again, so both callbacks can run many times before one key is
// returned. Empty callbacks are skipped.
int waitStateKey(Runtime& rt, const std::function<void()>& beforeOffer, const std::function<void()>& afterHotKey) {
  Console& con = rt.console;
  for (;;) {
    int k = con.keyboard.waitKey();
    if (beforeOffer) beforeOffer();
    if (!con.keyboard.runHotKey(k)) return k;
    if (afterHotKey) afterHotKey();
  }
}

int waitAnyKey(Runtime& rt) { return waitStateKey(rt); }

unsigned char highlightAttr(const Console& con) noexcept {
  return con.settings.on(Setting::Intensity) ? con.screen.enhancedAttr() : con.screen.standardAttr();
}

HiddenCursor::HiddenCursor(Console& con) noexcept : con_(con), wasVisible_(con.screen.cursorVisible()) {
  con_.screen.showCursor(false);
}

HiddenCursor::~HiddenCursor() { con_.screen.showCursor(wasVisible_); }

namespace {
constexpr int kScoreRow = 0, kScoreCol = 60;
}

InsertIndicator::InsertIndicator(Console& con, std::string_view onText) : con_(con), on_(onText) {}

InsertIndicator::~InsertIndicator() {
  if (shown_)
    con_.screen.buffer().restore(kScoreRow, kScoreCol, kScoreRow, kScoreCol + static_cast<int>(on_.size()) - 1, saved_);
}

void InsertIndicator::show() {
  if (!con_.settings.on(Setting::Scoreboard)) return;
  const int last = kScoreCol + static_cast<int>(on_.size()) - 1;
  // Only the first call saves the cells; saving again would capture the indicator itself, and the
  // destructor would put that back.
  if (!shown_) {
    saved_ = con_.screen.buffer().save(kScoreRow, kScoreCol, kScoreRow, last);
    shown_ = true;
  }
  con_.screen.buffer().write(kScoreRow, kScoreCol, con_.keyboard.insertMode() ? on_ : std::string(on_.size(), ' '),
                             con_.screen.standardAttr());
}

}  // namespace qd
