// Named exploding windows and the colour scheme.
//
// A window is two public memory variables: "W__" + name holds the screen
// saved under it (rows top to bottom + 1, columns left - 1 to right: the box
// and its shadow strip) and "O__" + name the colour setting in force before
// it. Only the first 7 characters of a name count, in either case. Windows
// are closed with the same name and coordinates, in reverse order of opening.
//
// When the public logical XPLODE is true a window grows from its centre when
// opened and shrinks when closed; the frames are drawn straight into the
// screen buffer with no delay between them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qd {

class Runtime;

// MAKEWIND(name, top, left, bottom, right): in the pop-up colour C_POPCOL
// (INITCOL is called first). Returns "".
std::string makewind(Runtime& rt, std::string_view name, double top, double left, double bottom,
                     double right);
// MAKEWIND(name, top, left, bottom, right, colour). Returns "".
std::string makewind(Runtime& rt, std::string_view name, double top, double left, double bottom,
                     double right, std::string_view color);
// KILLWIND(name, top, left, bottom, right): shrinks the window away, puts the
// saved screen and colour back and releases the two variables. Returns "".
std::string killwind(Runtime& rt, std::string_view name, double top, double left, double bottom,
                     double right);

struct WindowRect {
  double top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const WindowRect&) const = default;
};

// A window for the length of a scope: MAKEWIND when made, KILLWIND with the
// same name and rectangle at close() or at the end of the scope. A scope
// left by an exception leaves the window on the screen under the error
// policy's message (the program then ends, or runs the failed operation
// again, which opens the window afresh).
class ScopedWindow {
 public:
  // In the pop-up colour, or in `color`.
  ScopedWindow(Runtime& rt, std::string_view name, double top, double left, double bottom, double right);
  ScopedWindow(Runtime& rt, std::string_view name, double top, double left, double bottom, double right,
               std::string_view color);
  ~ScopedWindow() noexcept(false);
  ScopedWindow(const ScopedWindow&) = delete;
  ScopedWindow& operator=(const ScopedWindow&) = delete;
  // KILLWIND now; the end of the scope then does nothing.
  void close();

 private:
  Runtime& rt_;
  std::string name_;
  WindowRect rect_;
  int exceptions_;  // in flight when the window opened
  bool open_ = true;
};

// True while the window of that name is open ("W__" + name exists).
bool windowOpen(const Runtime& rt, std::string_view name);
// The variable names of a window: "W__" + name and "O__" + name, as the
// memory variables normalise them (upper case, 10 characters).
std::string windowScreenVar(std::string_view name);
std::string windowColorVar(std::string_view name);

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

// CLS(): clears the screen in the current colour. Returns "".
std::string cls(Runtime& rt);
// CLS(attribute): clears, then recolours the blank screen.
std::string cls(Runtime& rt, double attr);
// CLS(attribute, fill): clears, then fills every cell with fill's first byte.
std::string cls(Runtime& rt, double attr, std::string_view fill);

// --- The animation on its own (used by MAKEWIND/KILLWIND; tests watch it) ---

// The growing boxes MAKEWIND draws, in order (halves kept; BXX truncates).
std::vector<WindowRect> growFrames(double top, double left, double bottom, double right);
// The inner rectangles KILLWIND keeps at each shrinking step, in order.
std::vector<WindowRect> shrinkSteps(double top, double left, double bottom, double right);

// Draws the growing boxes in attribute attr; onFrame (when set) is called
// after each box.
void growWindow(Runtime& rt, double top, double left, double bottom, double right, int attr,
                const std::function<void()>& onFrame = {});
// Runs the shrinking steps over the region saved in `saved` (as MAKEWIND
// saved it); onFrame (when set) is called after each step.
void shrinkWindow(Runtime& rt, std::string_view saved, double top, double left, double bottom,
                  double right, const std::function<void()>& onFrame = {});

}  // namespace qd
