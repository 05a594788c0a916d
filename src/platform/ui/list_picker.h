// List picker over an array of texts in a rectangle (ACHOICE).
#pragma once

#include <functional>
#include <vector>

#include "platform/value/value.h"

namespace qd {

class Runtime;

// Key handler: (mode, current item 1-based, row in the window 0-based).
// Modes: 0 idle, 1 tried to move past the top, 2 past the bottom, 3 a key the
// picker does not handle itself, 4 nothing selectable. Answers: 0 abort
// (result 0), 1 select the current item, 2 continue, 3 treat the last key as
// a first-letter search.
//
// With a handler the picker itself handles only Up, Down, PgUp, PgDn,
// Ctrl-PgUp/PgDn (first/last item) and Ctrl-Home/End (top/bottom of the
// window); every other key reaches the handler at once as mode 3. After a
// move it calls mode 1 or 2 when the move was refused, otherwise mode 0 once
// no key is waiting (a key the handler queued is dealt with first). Without
// a handler Enter chooses, Esc, Left and Right give 0, Home/End go to the
// first/last item and a character 32-127 jumps to the next item beginning
// with it (either case, wrapping). With no selectable item the picker
// returns 0 at once, without calling the handler or reading a key.
using PickerHandler = std::function<int(int mode, int current, int relRow)>;

// The items end at the first empty or non-text element. Returns the chosen
// item (1-based) or 0. The cursor is hidden while it runs.
int listPick(Runtime& rt, int top, int left, int bottom, int right, const ArrayData& items,
             const PickerHandler& handler = {}, int initial = 1, int windowRow = 0);

// The same with a flag per item: unselectable items are shown in the
// unselected colour and the highlight passes over them. Items without a flag
// are selectable. With no selectable item it returns 0 at once.
int listPickWith(Runtime& rt, int top, int left, int bottom, int right, const ArrayData& items,
                 const std::vector<bool>& selectable, const PickerHandler& handler = {}, int initial = 1,
                 int windowRow = 0);

}  // namespace qd
