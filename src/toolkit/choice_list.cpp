// MCHOICE and its key handler T_MC_UDF_: a boxed, titled pick list over an
// array of texts that wraps at both ends and jumps to the next item by its
// first (capital) letter.
#include <algorithm>
#include <cctype>

#include "platform/console/keys.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/list_picker.h"
#include "platform/value/text.h"
#include "toolkit/pick_lists.h"
#include "toolkit/windows.h"

namespace qd {

namespace {

// How many items the list picker shows: up to the first element that is
// empty or not a text.
int shownItems(const ArrayData& items) {
  int n = 0;
  for (const Value& v : items) {
    if (!v.isText() || v.str().empty()) break;
    ++n;
  }
  return n;
}

}  // namespace

std::string firstLetters(const ArrayData& items, int n) {
  std::string letters;
  for (int i = 0; i < n && i < static_cast<int>(items.size()); ++i) {
    const Value& v = items[static_cast<std::size_t>(i)];
    if (!v.isText() || v.str().empty()) continue;
    letters.push_back(upperChar(v.str()[0]));
  }
  return letters;
}

int t_mc_udf(Runtime& rt, const McChoiceState& state, int mode) {
  const int k = rt.keyboard.lastKey();
  if (k == key::Enter) return 1;
  if (k == key::Esc) return 0;
  // First letters match exactly: capitals only, as Caps Lock is kept on.
  if (k >= 2 && k <= 127 && state.firstLtrs.find(static_cast<char>(k)) != std::string::npos) {
    // The queued key is handled before the list's next idle call and becomes
    // the last key, so the jump is not repeated; with ALPH_RET it chooses.
    rt.keyboard.pushKey(state.alphRet ? key::Enter : key::Right);
    return 3;
  }
  switch (mode) {
    case 1: rt.keyboard.pushKey(key::CtrlPgDn); return 2;  // wrap from the first item to the last
    case 2: rt.keyboard.pushKey(key::CtrlPgUp); return 2;  // and from the last to the first
    default: return 2;
  }
}

int mchoice(Runtime& rt, const ArrayData& items, int top, int left, int bottom, int right,
            std::optional<std::string_view> title, bool alphRet) {
  const int n = alength(items);
  const McChoiceState state{firstLetters(items, n), alphRet};
  bottom = std::min(bottom, top + n + 1);  // a short list gets a short box

  ScopedWindow window(rt, "arr", top, left, bottom, right);
  rt.screen.say(top, left + 1, title ? *title : std::string_view());
  int result = 0;
  // An empty list ends at once with no choice.
  if (shownItems(items) > 0) {
    result = listPick(rt, top + 1, left + 1, bottom - 1, right - 1, items,
                      [&rt, &state](int mode, int, int) { return t_mc_udf(rt, state, mode); });
  }
  return result;
}

int mchoice(Runtime& rt, const Value& array, int top, int left, int bottom, int right,
            std::optional<std::string_view> title, bool alphRet) {
  static const ArrayData kNone;
  return mchoice(rt, array.isArray() && array.arr() ? *array.arr() : kNone, top, left, bottom, right, title, alphRet);
}

}  // namespace qd
