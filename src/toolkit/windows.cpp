// MAKEWIND and KILLWIND: named windows that save the screen and colour under
// them, grow from the centre when opened and shrink away when closed.
#include "toolkit/windows.h"

#include <algorithm>
#include <exception>

#include "platform/runtime/runtime.h"
#include "video/video.h"
#include "video/xbase_number.h"

namespace qd {

namespace {

bool explodeOn(const Runtime& rt) {
  const Value* x = rt.vars.find("XPLODE");
  return x && x->isLogic() && x->logic();
}

// The region a window saves: its box plus the strip its shadow covers (one
// row below, one column to the left). Computed in xBase numbers and then
// truncated, as the screen operations take integers.
struct Region {
  int top, left, bottom, right;
};
Region savedRegion(double top, double left, double bottom, double right) {
  return {xbaseInt(top), xbaseInt(left - 1), xbaseInt(bottom + 1), xbaseInt(right)};
}

std::string saveRect(Runtime& rt, const WindowRect& r) {
  return rt.console.screen().save(xbaseInt(r.top), xbaseInt(r.left), xbaseInt(r.bottom),
                                  xbaseInt(r.right));
}
void restoreRect(Runtime& rt, const WindowRect& r, std::string_view saved) {
  rt.console.screen().restore(xbaseInt(r.top), xbaseInt(r.left), xbaseInt(r.bottom),
                              xbaseInt(r.right), saved);
}

std::string openWindow(Runtime& rt, std::string_view name, double top, double left, double bottom,
                       double right, const std::string_view* color) {
  const std::string screenVar = windowScreenVar(name);
  const std::string colorVar = windowColorVar(name);
  rt.vars.declarePublic(screenVar);
  rt.vars.declarePublic(colorVar);
  rt.vars.assign(colorVar, Value::chr(rt.console.color()));
  const Region reg = savedRegion(top, left, bottom, right);
  rt.vars.assign(screenVar, Value::chr(rt.console.screen().save(reg.top, reg.left, reg.bottom, reg.right)));

  std::string windowColor;
  if (color) {
    windowColor = std::string(*color);
  } else {
    initcol(rt);
    // Without a usable pop-up colour the window keeps the colour in force.
    windowColor = colourVar(rt, "C_POPCOL");
  }
  rt.vars.assign(colorVar, Value::chr(rt.console.setColor(windowColor)));

  if (explodeOn(rt)) growWindow(rt, top, left, bottom, right, standard(rt));
  bxx(rt, top, left, bottom, right, standard(rt), 1);
  return "";
}

}  // namespace

std::string windowScreenVar(std::string_view name) {
  return MemVars::normalize("W__" + std::string(name));
}

std::string windowColorVar(std::string_view name) {
  return MemVars::normalize("O__" + std::string(name));
}

bool windowOpen(const Runtime& rt, std::string_view name) {
  return rt.vars.exists(windowScreenVar(name));
}

std::string makewind(Runtime& rt, std::string_view name, double top, double left, double bottom,
                     double right) {
  return openWindow(rt, name, top, left, bottom, right, nullptr);
}

std::string makewind(Runtime& rt, std::string_view name, double top, double left, double bottom,
                     double right, std::string_view color) {
  return openWindow(rt, name, top, left, bottom, right, &color);
}

std::string killwind(Runtime& rt, std::string_view name, double top, double left, double bottom,
                     double right) {
  const std::string screenVar = windowScreenVar(name);
  const std::string colorVar = windowColorVar(name);
  const Value* savedVar = rt.vars.find(screenVar);
  // A window that was never opened has nothing to put back.
  if (savedVar && savedVar->isChar()) {
    const std::string saved = savedVar->str();
    if (explodeOn(rt)) shrinkWindow(rt, saved, top, left, bottom, right);
    const Region reg = savedRegion(top, left, bottom, right);
    rt.console.screen().restore(reg.top, reg.left, reg.bottom, reg.right, saved);
  }
  if (const Value* oldColor = rt.vars.find(colorVar); oldColor && oldColor->isChar()) {
    rt.console.setColor(oldColor->str());
  }
  rt.vars.release(colorVar);
  rt.vars.release(screenVar);
  return "";
}

ScopedWindow::ScopedWindow(Runtime& rt, std::string_view name, double top, double left, double bottom,
                           double right)
    : rt_(rt), name_(name), rect_{top, left, bottom, right}, exceptions_(std::uncaught_exceptions()) {
  makewind(rt, name, top, left, bottom, right);
}

ScopedWindow::ScopedWindow(Runtime& rt, std::string_view name, double top, double left, double bottom,
                           double right, std::string_view color)
    : rt_(rt), name_(name), rect_{top, left, bottom, right}, exceptions_(std::uncaught_exceptions()) {
  makewind(rt, name, top, left, bottom, right, color);
}

ScopedWindow::~ScopedWindow() noexcept(false) {
  if (std::uncaught_exceptions() == exceptions_) close();
}

void ScopedWindow::close() {
  if (!open_) return;
  open_ = false;
  killwind(rt_, name_, rect_.top, rect_.left, rect_.bottom, rect_.right);
}

std::vector<WindowRect> growFrames(double top, double left, double bottom, double right) {
  std::vector<WindowRect> frames;
  WindowRect in;
  in.top = in.bottom = top + (bottom - top) / 2;
  in.left = in.right = left + (right - left) / 2;
  while (in.left > left) {
    frames.push_back(in);
    in.left -= 2;
    in.right += 2;
    in.top -= 1;
    in.bottom += 1;
    if (in.top < top) {
      in.top = top;
      in.bottom = bottom;
    }
    if (in.left < left) {
      in.left = left;
      in.right = right;
    }
  }
  return frames;
}

std::vector<WindowRect> shrinkSteps(double top, double left, double bottom, double right) {
  std::vector<WindowRect> steps;
  WindowRect in{top, left, bottom, right};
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

void growWindow(Runtime& rt, double top, double left, double bottom, double right, int attr,
                const std::function<void()>& onFrame) {
  const std::vector<WindowRect> frames = growFrames(top, left, bottom, right);
  const int hold = frameHoldMs(frames.size());
  for (const WindowRect& f : frames) {
    bxx(rt, f.top, f.left, f.bottom, f.right, attr);
    rt.console.animationFrame(hold);
    if (onFrame) onFrame();
  }
}

void shrinkWindow(Runtime& rt, std::string_view saved, double top, double left, double bottom,
                  double right, const std::function<void()>& onFrame) {
  const WindowRect whole{top, left - 1, bottom + 1, right};
  const std::vector<WindowRect> steps = shrinkSteps(top, left, bottom, right);
  const int hold = frameHoldMs(steps.size());
  for (const WindowRect& keep : steps) {
    // Keep the part of the window that stays, put the screen beneath back,
    // then the kept part over it. A step whose left passed its right is a
    // single column after the clamping of the screen operations.
    const std::string kept = saveRect(rt, keep);
    restoreRect(rt, whole, saved);
    restoreRect(rt, keep, kept);
    rt.console.animationFrame(hold);
    if (onFrame) onFrame();
  }
}

}  // namespace qd
