// PLSWAIT: the please-wait box, opened by one call and taken down by the
// next. Its coordinates live in the public PLS_TOP, PLS_LEFT, PLS_BOT and
// PLS_RIGHT while it is open; it counts as open while its window is.
#include <array>

#include "platform/runtime/runtime.h"
#include "toolkit/dialogs.h"
#include "toolkit/windows.h"

namespace qd {

namespace {

constexpr std::string_view kWindow = "PL_WAIT";
constexpr std::array<std::string_view, 4> kCoordVars{"PLS_TOP", "PLS_LEFT", "PLS_BOT", "PLS_RIGHT"};

double coord(const Runtime& rt, std::string_view name) {
  const Value* v = rt.vars.find(name);
  return v && v->isNum() ? v->num() : 0.0;
}

std::string plswaitImpl(Runtime& rt, bool boxOn, const std::string_view* message,
                        const std::array<double, 4>* box) {
  for (std::string_view name : kCoordVars) rt.vars.declarePublic(name);  // existing values stay
  if (boxOn) {
    const std::array<double, 4> c = box ? *box : std::array<double, 4>{10, 20, 12, 60};
    for (std::size_t i = 0; i < c.size(); ++i) rt.vars.assign(kCoordVars[i], Value::num(c[i], 10, 0));
    const std::string text = message ? std::string(*message) : std::string("Please wait...");
    // The caller's colour is put back so that its later output is its own
    // while the box stays on the screen.
    const std::string callerColor = rt.console.color();
    makewind(rt, kWindow, c[0], c[1], c[2], c[3]);
    rt.console.say(static_cast<int>(c[0]) + 1, static_cast<int>(c[1]) + 1, text);
    rt.console.setColor(callerColor);
    // The caller's work follows with no key wait to draw the screen, so the
    // box is put on the terminal now rather than at the next throttled draw.
    rt.console.refresh(true);
    return "";
  }
  if (!plswaitOpen(rt)) return "";
  killwind(rt, kWindow, coord(rt, "PLS_TOP"), coord(rt, "PLS_LEFT"), coord(rt, "PLS_BOT"),
           coord(rt, "PLS_RIGHT"));
  for (std::string_view name : kCoordVars) rt.vars.release(name);
  return "";
}

}  // namespace

bool plswaitOpen(const Runtime& rt) { return windowOpen(rt, kWindow); }

std::string plswait(Runtime& rt, bool boxOn) { return plswaitImpl(rt, boxOn, nullptr, nullptr); }

std::string plswait(Runtime& rt, bool boxOn, std::string_view message) {
  return plswaitImpl(rt, boxOn, &message, nullptr);
}

std::string plswait(Runtime& rt, bool boxOn, std::string_view message, double top, double left,
                    double bottom, double right) {
  const std::array<double, 4> box{top, left, bottom, right};
  return plswaitImpl(rt, boxOn, &message, &box);
}

}  // namespace qd
