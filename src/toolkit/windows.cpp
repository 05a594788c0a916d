// Named windows that save the screen and colour under them on the runtime's
// window stack, grow from the centre when opened and shrink away when closed.
#include "toolkit/windows.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "platform/runtime/runtime.h"
#include "video/video.h"

namespace qd {

namespace {

bool explodeOn(const Runtime& rt) {
  const Value* x = rt.vars.find("XPLODE");
  return x && x->isLogic() && x->logic();
}

// The cells a window saves: its box plus the strip its shadow covers (one
// row below, one column to the left).
CellRect coveredCells(const CellRect& box) { return {box.top, box.left - 1, box.bottom + 1, box.right}; }

std::string saveCells(Runtime& rt, const CellRect& r) {
  return rt.screen.buffer().save(r.top, r.left, r.bottom, r.right);
}
void restoreCells(Runtime& rt, const CellRect& r, std::string_view saved) {
  rt.screen.buffer().restore(r.top, r.left, r.bottom, r.right, saved);
}

void openWindow(Runtime& rt, std::string_view name, const CellRect& box, const std::string_view* color) {
  WindowStack::Window w;
  w.name = std::string(name);
  w.box = box;
  w.covered = coveredCells(box);
  w.beneath = saveCells(rt, w.covered);

  std::string windowColor;
  if (color) {
    windowColor = std::string(*color);
  } else {
    initcol(rt);
    // Without a usable pop-up colour the window keeps the colour in force.
    windowColor = colourVar(rt, "C_POPCOL");
  }
  w.colourBefore = rt.screen.setColor(windowColor);
  rt.windows.open(std::move(w));

  if (explodeOn(rt)) growWindow(rt, box, standard(rt));
  bxx(rt, box.top, box.left, box.bottom, box.right, standard(rt), 1);
}

}  // namespace

bool windowOpen(const Runtime& rt, std::string_view name) { return rt.windows.find(name) != nullptr; }

void makewind(Runtime& rt, std::string_view name, int top, int left, int bottom, int right) {
  openWindow(rt, name, {top, left, bottom, right}, nullptr);
}

void makewind(Runtime& rt, std::string_view name, int top, int left, int bottom, int right, std::string_view color) {
  openWindow(rt, name, {top, left, bottom, right}, &color);
}

void killwind(Runtime& rt, std::string_view name) {
  std::optional<WindowStack::Window> w = rt.windows.close(name);
  if (!w) return;  // a window that was never opened has nothing to put back
  if (explodeOn(rt)) shrinkWindow(rt, w->beneath, w->box);
  restoreCells(rt, w->covered, w->beneath);
  rt.screen.setColor(w->colourBefore);
}

ScopedWindow::ScopedWindow(Runtime& rt, std::string_view name, int top, int left, int bottom, int right)
    : rt_(rt), name_(name), exceptions_(std::uncaught_exceptions()) {
  makewind(rt, name, top, left, bottom, right);
}

ScopedWindow::ScopedWindow(Runtime& rt, std::string_view name, int top, int left, int bottom, int right,
                           std::string_view color)
    : rt_(rt), name_(name), exceptions_(std::uncaught_exceptions()) {
  makewind(rt, name, top, left, bottom, right, color);
}

ScopedWindow::~ScopedWindow() {
  if (std::uncaught_exceptions() != exceptions_) return;
  try {
    close();
  } catch (...) {
    // See the header: the failure shows again where it can be reported.
  }
}

void ScopedWindow::close() {
  if (!open_) return;
  open_ = false;
  killwind(rt_, name_);
}

// The animation works in half cells: the centre of a window of an even
// height or width lies between two cells. A frame is drawn at the cells its
// halves fall in.
std::vector<CellRect> growFrames(const CellRect& box) {
  const int top2 = 2 * box.top, left2 = 2 * box.left, bottom2 = 2 * box.bottom, right2 = 2 * box.right;
  CellRect in;  // in half cells
  in.top = in.bottom = top2 + (bottom2 - top2) / 2;
  in.left = in.right = left2 + (right2 - left2) / 2;
  std::vector<CellRect> frames;
  while (in.left > left2) {
    frames.push_back({in.top / 2, in.left / 2, in.bottom / 2, in.right / 2});
    in.left -= 4;
    in.right += 4;
    in.top -= 2;
    in.bottom += 2;
    if (in.top < top2) {
      in.top = top2;
      in.bottom = bottom2;
    }
    if (in.left < left2) {
      in.left = left2;
      in.right = right2;
    }
  }
  return frames;
}

std::vector<CellRect> shrinkSteps(const CellRect& box) {
  std::vector<CellRect> steps;
  CellRect in = box;
  while (in.left < in.right) {
    in.right -= 4;
    in.left += 4;
    in.top += 1;
    in.bottom -= 1;
    if (in.top >= in.bottom) {  // the rows stop shrinking once they meet
      in.top -= 1;
      in.bottom += 1;
    }
    steps.push_back(in);
  }
  return steps;
}

namespace {
// Every frame of an explosion reaches the terminal and stays a moment, so
// that it is seen; the whole explosion takes at most this long.
constexpr int kExplosionMs = 60;
constexpr int kMaxFrameMs = 4;
int frameHoldMs(std::size_t frames) {
  return frames == 0 ? 0 : std::clamp(kExplosionMs / static_cast<int>(frames), 1, kMaxFrameMs);
}
}  // namespace

void growWindow(Runtime& rt, const CellRect& box, int attr, const std::function<void()>& onFrame) {
  const std::vector<CellRect> frames = growFrames(box);
  const int hold = frameHoldMs(frames.size());
  for (const CellRect& f : frames) {
    bxx(rt, f.top, f.left, f.bottom, f.right, attr);
    rt.screen.animationFrame(hold, rt.keyboard.keysWaiting());
    if (onFrame) onFrame();
  }
}

void shrinkWindow(Runtime& rt, std::string_view beneath, const CellRect& box, const std::function<void()>& onFrame) {
  const CellRect whole = coveredCells(box);
  const std::vector<CellRect> steps = shrinkSteps(box);
  const int hold = frameHoldMs(steps.size());
  for (const CellRect& keep : steps) {
    // Keep the part of the window that stays, put the screen beneath back,
    // then the kept part over it. A step whose left passed its right is a
    // single column after the clamping of the screen operations.
    const std::string kept = saveCells(rt, keep);
    restoreCells(rt, whole, beneath);
    restoreCells(rt, keep, kept);
    rt.screen.animationFrame(hold, rt.keyboard.keysWaiting());
    if (onFrame) onFrame();
  }
}

}  // namespace qd
