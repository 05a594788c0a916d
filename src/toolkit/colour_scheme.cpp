// INITTES, INITCOL and CLS: the toolkit's start-up settings, the program-wide
// colour variables (with their file COLORS.MEM) and the whole-screen clear.
#include <array>
#include <string_view>

#include "platform/files/files.h"
#include "platform/runtime/runtime.h"
#include "toolkit/environment.h"
#include "toolkit/windows.h"
#include "video/video.h"

namespace qd {

namespace {

struct ColourDefault {
  std::string_view name;
  std::string_view colour;
  std::string_view mono;  // empty: not assigned on a monochrome display
};

// In the order they are declared.
constexpr std::array<ColourDefault, 6> kScheme{{
    {"C_HELPCOL", "N/W,W/N,,,N/W", ""},
    {"C_NORMCOL", "W/B,GR+/R,,,W/N", "w/n,n/w,,,+w/n"},
    {"C_NORMMENU", "W/B,N/R,,,W/N", "w/n,n/w"},
    {"C_POPCOL", "N/BG,N/W,,,BG+/N", "n/w,+w/n,,,w/n"},
    {"C_SCROLCOL", "N/W,W/N,,,N/W", ""},
    {"C_POPMENU", "N/BG,W+/N,,,BG+/N", "n/w,w/n"},
}};

void ensureExplode(Runtime& rt) {
  if (!rt.vars.exists("XPLODE")) rt.vars.declarePublic("XPLODE") = Value::logic(true);
}

}  // namespace

void initcol(Runtime& rt) {
  const Value* norm = rt.vars.find("C_NORMCOL");
  if (!norm || !norm->isChar()) {
    for (const ColourDefault& c : kScheme) rt.vars.declarePublic(c.name);
    if (rt.screen.colorDisplay()) {
      if (auto file = findFile("colors.mem")) {
        rt.vars.restore(*file, /*additive=*/true);
      } else {
        for (const ColourDefault& c : kScheme) rt.vars.assign(c.name, Value::chr(std::string(c.colour)));
        rt.vars.save(std::string(kColorsFile), "C_*");
      }
    } else {
      for (const ColourDefault& c : kScheme) {
        if (!c.mono.empty()) rt.vars.assign(c.name, Value::chr(std::string(c.mono)));
      }
    }
  }
  ensureExplode(rt);
}

std::string colourVar(const Runtime& rt, std::string_view name) {
  const Value* v = rt.vars.find(name);
  return v && v->isChar() ? v->str() : rt.screen.color();
}

bool inittes(Runtime& rt) {
  if (!rt.vars.exists("C_NORMCOL")) initcol(rt);
  const Value* x = rt.vars.find("XPLODE");
  if (!x || !x->isLogic()) rt.vars.declarePublic("XPLODE") = Value::logic(true);
  rt.settings.set(Setting::Confirm, false);
  rt.settings.set(Setting::Bell, false);
  rt.settings.set(Setting::Wrap, true);
  rt.settings.set(Setting::Scoreboard, false);
  rt.keyboard.setTypeahead(100);
  // The toolkit's key procedures (CTRLW) can be bound to keys from here on.
  registerToolkitProcedures(rt);
  return true;
}

void cls(Runtime& rt) { rt.screen.clear(0, 0, kRows - 1, kCols - 1); }

void cls(Runtime& rt, int attr) {
  cls(rt);
  att(rt, 0, 0, kRows - 1, kCols - 1, attr);
}

void cls(Runtime& rt, int attr, std::string_view fill) {
  cls(rt);
  att(rt, 0, 0, kRows - 1, kCols - 1, attr, fill);
}

}  // namespace qd
