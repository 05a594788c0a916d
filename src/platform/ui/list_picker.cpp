// The list picker: items one per row in a rectangle, scrolling, a light bar,
// first-letter jumps, and the key-handler protocol (modes 0-3, answers 0-3).
#include "platform/ui/list_picker.h"

#include <algorithm>
#include <string>

#include "platform/console/keys.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/wait_state.h"
#include "platform/value/text.h"

namespace qd {

namespace {

// Draws texts one per row and moves a highlight over them until an item number or 0 results.
// listPick passes on to listPickWith, which copies the items into a Picker and gives up at once
// when that is empty. After start() has placed the bar, one of two loops draws, waits for a key
// and moves: pickWithoutHandler settles the result from the key, pickWithHandler from the
// handler's answers. Picker holds the current item and the top item, both 1-based, and brings the
// window back over the bar after each change.
enum Mode { Idle = 0, HitTop = 1, HitBottom = 2, Exception = 3 };
enum Answer { Abort = 0, Select = 1, Continue = 2, Goto = 3, Redraw = 4 };

class Picker {
 public:
  Picker(Runtime& rt, int top, int left, int bottom, int right, const ArrayData& items,
         const std::vector<bool>& selectable)
      : con_(rt.console), top_(top), left_(left), rows_(bottom - top + 1), width_(right - left + 1) {
    for (const Value& v : items) {
      if (!v.isText() || v.str().empty()) break;  // the list ends here
      texts_.push_back(v.str());                  // a copy: a handler may change the array
    }
    n_ = static_cast<int>(texts_.size());
    // Items start out selectable and the given flags overwrite that from the front. With five
    // texts and flags {false, true} only item 1 is passed over; flags beyond the last text are
    // ignored.
    sel_.assign(static_cast<std::size_t>(n_), true);
    for (int i = 0; i < n_ && i < static_cast<int>(selectable.size()); ++i)
      sel_[static_cast<std::size_t>(i)] = selectable[static_cast<std::size_t>(i)];
  }

  // An array without leading texts counts as empty too, since none_of is true for no elements.
  // This must be ruled out before start(), whose clamps need n_ of at least 1 and rows_ - 1 not
  // negative.
  bool empty() const {
    if (rows_ <= 0 || width_ <= 0) return true;
    return std::none_of(sel_.begin(), sel_.end(), [](bool b) { return b; });
  }
  int current() const noexcept { return cur_; }
  int relRow() const noexcept { return cur_ - top_item_; }

  // windowRow is the row the bar should first stand on: in a long list item 10 with row 3 puts
  // item 7 at the top. Item 2 with row 3 would give top -1, which clampTop raises to 1, so the bar
  // stands on row 1 instead.
  void start(int initial, int windowRow) {
    cur_ = std::clamp(initial, 1, n_);
    if (!selectable(cur_)) cur_ = nearest(cur_);
    top_item_ = cur_ - std::clamp(windowRow, 0, rows_ - 1);
    clampTop();
    follow();
  }

  void draw() {
    ScreenBuffer& screen = con_.screen.buffer();
    for (int r = 0; r < rows_; ++r) {
      int item = top_item_ + r;
      // Each row is written at full width: a short text is padded, a long one cut, and rows past
      // the last item come out blank, so nothing from the previous drawing stays.
      std::string line(static_cast<std::size_t>(width_), ' ');
      std::uint8_t attr = con_.screen.standardAttr();
      if (item >= 1 && item <= n_) {
        const std::string& t = texts_[static_cast<std::size_t>(item - 1)];
        line.replace(0, std::min(t.size(), line.size()), t, 0, std::min(t.size(), line.size()));
        if (item == cur_) attr = highlightAttr(con_);
        else if (!selectable(item)) attr = con_.screen.unselectedAttr();
      }
      screen.writeText(top_ + r, left_, line, attr, con_.screen.textCodePage());
    }
    con_.screen.setCursor(top_ + relRow(), left_);
  }

  // A move key; returns false when the move was refused at an end.
  bool move(int k) {
    int first = firstSelectable(), last = lastSelectable();
    switch (k) {
      case key::Up:
        if (cur_ <= first) return false;
        cur_ = prevSelectable(cur_ - 1);
        break;
      case key::Down:
        if (cur_ >= last) return false;
        cur_ = nextSelectable(cur_ + 1);
        break;
      // Window and bar shift by the same amount, so the bar keeps its row where it can. With 5
      // rows, top item 11 and current item 13, the result is top 6 and current 8; close to an end
      // the calls after the switch pull both back into range.
      case key::PgUp:
        if (cur_ <= first) return false;
        top_item_ -= rows_;
        cur_ = std::max(first, cur_ - rows_);
        if (!selectable(cur_)) cur_ = nextSelectable(cur_);
        break;
      case key::PgDn:
        if (cur_ >= last) return false;
        top_item_ += rows_;
        cur_ = std::min(last, cur_ + rows_);
        if (!selectable(cur_)) cur_ = prevSelectable(cur_);
        break;
      case key::CtrlPgUp:
      case key::Home: cur_ = first; break;
      case key::CtrlPgDn:
      case key::End: cur_ = last; break;
      case key::CtrlHome: {
        // The first selectable item from the top of the window may lie below the window, or not
        // exist (-1). The bar then stays where it is.
        int i = nextSelectable(top_item_);
        if (i > 0 && i < top_item_ + rows_) cur_ = i;
        break;
      }
      case key::CtrlEnd: {
        int i = prevSelectable(std::min(n_, top_item_ + rows_ - 1));
        if (i >= top_item_) cur_ = i;
        break;
      }
      default: break;
    }
    // The page keys can leave top_item_ outside the list, such as 2 - 5 = -3, so it is clamped
    // before follow() compares it with the current item.
    clampTop();
    follow();
    return true;
  }

  // The next selectable item after the current one whose first character is
  // k (letters in either case, the run's code page's letters too), from
  // the top again when none follows.
  void jump(int k) {
    // Codes outside 1-255 are not characters, and the cast to a byte below would turn them into
    // some other one.
    if (k <= 0 || k > 255) return;
    const CodePage& page = con_.screen.textCodePage();
    auto upper = [&](int c) { return static_cast<int>(page.upper(static_cast<std::uint8_t>(c))); };
    for (int step = 1; step <= n_; ++step) {
      // Step 1 gives the item after the current one and step n_ the current one itself. With 5
      // items and item 4 current the order is 5, 1, 2, 3, 4.
      int i = (cur_ - 1 + step) % n_ + 1;
      const std::string& t = texts_[static_cast<std::size_t>(i - 1)];
      if (selectable(i) && !t.empty() && upper(static_cast<unsigned char>(t[0])) == upper(k)) {
        cur_ = i;
        follow();
        return;
      }
    }
  }

 private:
  bool selectable(int i) const noexcept { return i >= 1 && i <= n_ && sel_[static_cast<std::size_t>(i - 1)]; }
  int nextSelectable(int from) const noexcept {
    for (int i = std::max(1, from); i <= n_; ++i)
      if (selectable(i)) return i;
    return -1;
  }
  int prevSelectable(int from) const noexcept {
    for (int i = std::min(n_, from); i >= 1; --i)
      if (selectable(i)) return i;
    return -1;
  }
  int firstSelectable() const noexcept { return nextSelectable(1); }
  int lastSelectable() const noexcept { return prevSelectable(n_); }
  // Looks downwards from i first and only then upwards. The result is a valid item as long as one
  // item is selectable.
  int nearest(int i) const noexcept {
    int j = nextSelectable(i);
    return j > 0 ? j : prevSelectable(i);
  }
  // Keeps the last page full: 12 items in 5 rows allow a top item of at most 8. A list shorter
  // than the window always starts at 1.
  void clampTop() { top_item_ = std::clamp(top_item_, 1, std::max(1, n_ - rows_ + 1)); }
  void follow() {
    if (cur_ < top_item_) top_item_ = cur_;
    if (cur_ >= top_item_ + rows_) top_item_ = cur_ - rows_ + 1;
    clampTop();
  }

  Console& con_;
  int top_, left_, rows_, width_;
  std::vector<std::string> texts_;
  std::vector<bool> sel_;
  int n_ = 0;
  int cur_ = 1;
  int top_item_ = 1;
};

// Home and End are missing here on purpose of the protocol: with a handler they reach it as mode
// 3, and the loop without one adds them itself.
bool handledWithHandler(int k) noexcept {
  switch (k) {
    case key::Up:
    case key::Down:
    case key::PgUp:
    case key::PgDn:
    case key::CtrlPgUp:
    case key::CtrlPgDn:
    case key::CtrlHome:
    case key::CtrlEnd: return true;
    default: return false;
  }
}

int pickWithoutHandler(Runtime& rt, Picker& p) {
  for (;;) {
    p.draw();
    int k = waitStateKey(rt, {}, [&] { p.draw(); });
    switch (k) {
      case key::Enter: return p.current();
      case key::Esc:
      case key::Left:
      case key::Right: return 0;
      default:
        if (handledWithHandler(k) || k == key::Home || k == key::End) p.move(k);
        else if (k >= 32 && k <= 127) p.jump(k);
        break;
    }
  }
}

int pickWithHandler(Runtime& rt, Picker& p, const PickerHandler& handler) {
  Console& con = rt.console;
  // Acts on the handler's answer; true when the list ends (result in `out`).
  auto answer = [&](int a, int& out) {
    switch (a) {
      case Abort: out = 0; return true;
      case Select: out = p.current(); return true;
      case Goto: p.jump(con.keyboard.lastKey()); return false;
      default: return false;  // continue (and redraw)
    }
  };
  int result = 0;
  for (;;) {
    p.draw();
    int k = waitStateKey(rt, {}, [&] { p.draw(); });
    int mode = Idle;
    // A refused move has already been reported as mode 1 or 2, so the idle call is dropped for
    // that key. After an accepted move or a mode 3 call it stays due.
    bool idleDue = true;
    if (handledWithHandler(k)) {
      if (!p.move(k)) {
        mode = (k == key::Up || k == key::PgUp) ? HitTop : HitBottom;
        idleDue = false;
        p.draw();
        if (answer(handler(mode, p.current(), p.relRow()), result)) return result;
      }
    } else {
      p.draw();
      if (answer(handler(Exception, p.current(), p.relRow()), result)) return result;
    }
    // Tested only after the handler's mode 3 call, so that a key queued in that call is taken up
    // before the idle call.
    if (idleDue && con.keyboard.nextKey() == 0) {
      p.draw();
      if (answer(handler(Idle, p.current(), p.relRow()), result)) return result;
    }
  }
}

}  // namespace

int listPickWith(Runtime& rt, int top, int left, int bottom, int right, const ArrayData& items,
                 const std::vector<bool>& selectable, const PickerHandler& handler, int initial, int windowRow) {
  Picker p(rt, top, left, bottom, right, items, selectable);
  if (p.empty()) return 0;
  // Created after the empty check and kept until the chosen loop returns, so the cursor is hidden
  // for the whole run.
  HiddenCursor hidden(rt.console);
  p.start(initial, windowRow);
  return handler ? pickWithHandler(rt, p, handler) : pickWithoutHandler(rt, p);
}

int listPick(Runtime& rt, int top, int left, int bottom, int right, const ArrayData& items,
             const PickerHandler& handler, int initial, int windowRow) {
  return listPickWith(rt, top, left, bottom, right, items, {}, handler, initial, windowRow);
}

}  // namespace qd
