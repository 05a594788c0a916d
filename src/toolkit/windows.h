// Named exploding windows and the colour scheme.
//
// An open window is an entry of the runtime's window stack (rt.windows): the
// screen saved under it (rows top to bottom + 1, columns left - 1 to right:
// the box and its shadow strip) and the colour setting in force before it.
// Only the first 7 characters of a name count, in either case. Windows are
// closed by name, in reverse order of opening.
//
// When the public logical XPLODE is true a window grows from its centre when
// opened and shrinks when closed; the frames are drawn straight into the
// screen buffer with no delay between them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/cell_rect.h"

namespace qd {

class Runtime;

// Opens a window in the pop-up colour C_POPCOL (INITCOL is called first).
void makewind(Runtime& rt, std::string_view name, int top, int left, int bottom, int right);
// Opens a window in the given colour setting.
void makewind(Runtime& rt, std::string_view name, int top, int left, int bottom, int right, std::string_view color);
// Shrinks the window away and puts the saved screen and colour back; a
// window that is not open changes nothing.
void killwind(Runtime& rt, std::string_view name);

// A window for the length of a scope: opened when made, closed at close() or
// at the end of the scope. A scope left by an exception leaves the window on
// the screen under the error policy's message (the program then ends, or
// runs the failed operation again, which opens the window afresh).
class ScopedWindow {
 public:
  // In the pop-up colour, or in `color`.
  ScopedWindow(Runtime& rt, std::string_view name, int top, int left, int bottom, int right);
  ScopedWindow(Runtime& rt, std::string_view name, int top, int left, int bottom, int right, std::string_view color);
  // Closes the window when the scope ends normally. Putting the screen back
  // can only fail with the terminal or memory, which the next draw or key
  // read meets and reports again; the destructor itself never throws.
  ~ScopedWindow();
  ScopedWindow(const ScopedWindow&) = delete;
  ScopedWindow& operator=(const ScopedWindow&) = delete;
  // Closes the window now (errors pass on); the end of the scope then does
  // nothing.
  void close();

 private:
  Runtime& rt_;
  std::string name_;
  int exceptions_;  // in flight when the window opened
  bool open_ = true;
};

// True while the window of that name is open.
bool windowOpen(const Runtime& rt, std::string_view name);

// INITTES: colour scheme when not yet set, XPLODE, CONFIRM OFF, BELL OFF,
// WRAP ON, SCOREBOARD OFF, type-ahead of 100 keys; registers the toolkit's
// key procedures (CTRLW). Returns true.
bool inittes(Runtime& rt);
// INITCOL: the colour variables C_HELPCOL, C_NORMCOL, C_NORMMENU, C_POPCOL,
// C_SCROLCOL, C_POPMENU (from COLORS.MEM, or the defaults, which are then
// saved to COLORS.MEM; the monochrome defaults on a monochrome display) and
// XPLODE. Does nothing while C_NORMCOL is a character variable.
void initcol(Runtime& rt);
// The colour a colour variable holds (C_NORMCOL, C_POPCOL, ...), or the
// colour setting in force when it is not a character variable.
std::string colourVar(const Runtime& rt, std::string_view name);
// The colour scheme file, written and read in the current directory.
inline constexpr std::string_view kColorsFile = "COLORS.MEM";

// CLS(): clears the screen in the current colour.
void cls(Runtime& rt);
// CLS(attribute): clears, then recolours the blank screen.
void cls(Runtime& rt, int attr);
// CLS(attribute, fill): clears, then fills every cell with fill's first byte.
void cls(Runtime& rt, int attr, std::string_view fill);

// --- The animation on its own (used by MAKEWIND/KILLWIND; tests watch it) ---

// The growing boxes a window opening draws, in order (the centre of a window
// of an even height or width lies between two cells: the boxes grow from the
// cell before it).
std::vector<CellRect> growFrames(const CellRect& box);
// The inner rectangles a window closing keeps at each shrinking step, in
// order.
std::vector<CellRect> shrinkSteps(const CellRect& box);

// Draws the growing boxes in attribute attr; onFrame (when set) is called
// after each box.
void growWindow(Runtime& rt, const CellRect& box, int attr, const std::function<void()>& onFrame = {});
// Runs the shrinking steps over the region saved under the window (`beneath`,
// the box and its shadow strip); onFrame (when set) is called after each
// step.
void shrinkWindow(Runtime& rt, std::string_view beneath, const CellRect& box,
                  const std::function<void()>& onFrame = {});

}  // namespace qd
