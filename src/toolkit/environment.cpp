// SAVE__ENV / REST__ENV: the console environment as one text (layout in
// environment.h), and T_STAT, SETK and CTRLW, the small routines around it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/console/keys.h"
#include "platform/runtime/runtime.h"
#include "platform/value/text.h"
#include "toolkit/environment.h"
#include "video/video.h"

namespace qd {

namespace {

constexpr std::size_t kScreenPart = 4000;
// Each offset is the running total of what save_env appends before that field: 4000 + 4 lock
// letters = 4004, + 30 colour places = 4034, + 19 settings + 21 blanks = 4074. Changing one width
// means moving every later offset and kEnvFixedSize with it.
constexpr std::size_t kLocksAt = 4000;  // 0-based offsets into the text
constexpr std::size_t kColorAt = 4004;
constexpr std::size_t kColorWidth = 30;
constexpr std::size_t kSettingsAt = 4034;
constexpr int kSettings = 19;
constexpr std::size_t kReadExitAt = 4074;
constexpr std::size_t kCountAt = 4075;
constexpr std::size_t kNameWidth = 15;
// The count field has two places.
constexpr std::size_t kMaxSavedHotKeys = 99;

char tf(bool b) { return b ? 'T' : 'F'; }

std::string rightAligned(long n, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*ld", width, n);
  return buf;
}

// The colour text must fit its 30 places, or every later field would shift.
// A longer one keeps the standard, enhanced and unselected pairs, which is
// all the program's drawing uses; border and background are left alone on
// restore (empty entries).
std::string colourField(const std::string& colour) {
  std::string c = colour;
  if (c.size() > kColorWidth) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
      const std::size_t comma = c.find(',', start);
      parts.push_back(c.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    // Pads a short list with empty entries so that parts[4] exists, and drops entries past the
    // fifth.
    parts.resize(5);
    c = parts[0] + "," + parts[1] + ",,," + parts[4];
    // Three long pairs can still exceed 30 places; the cut also keeps the subtraction below from
    // wrapping round.
    if (c.size() > kColorWidth) c.resize(kColorWidth);
  }
  c.append(kColorWidth - c.size(), ' ');
  return c;
}

// Reading past the end gives a blank, which is neither 'T' nor 'F', so a short text needs no
// length checks in rest_env.
char at(std::string_view env, std::size_t i) { return i < env.size() ? env[i] : ' '; }

// VAL(): leading blanks, an optional sign, digits.
long numericValue(std::string_view s) {
  // Text without digits gives 0. The limit on n stops the loop after six significant digits at
  // most, so damaged text cannot overflow the number.
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  long n = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && n < 100000) n = n * 10 + (s[i++] - '0');
  return neg ? -n : n;
}

}  // namespace

// Builds the text strictly by appending, so the order of the statements is the layout that
// rest_env reads back by offset.
std::string save_env(Runtime& rt) {
  std::string env = rt.screen.buffer().save(0, 0, kRows - 1, kCols - 1);
  // Cells showing characters code page 437 lacks travel at the very end,
  // so every field keeps its place.
  const std::string beyond437 = env.substr(kScreenPart);
  env.resize(kScreenPart);
  for (int n = 1; n <= 4; ++n) env.push_back(tf(keybd(rt, n)));
  env += colourField(rt.screen.color());
  for (int n = 1; n <= kSettings; ++n) env.push_back(tf(t_stat(rt, n)));
  // Fills positions 4053 to 4073, so that the READEXIT letter lands at offset 4074.
  env.append(21, ' ');
  env.push_back(tf(rt.settings.readExit()));

  // The first call only counts, the second fills arrays of that size. Assignments after the 99th
  // are left out, and the count written is that of the entries really stored.
  const int count = setk(rt);
  const std::size_t saved = std::min(static_cast<std::size_t>(count), kMaxSavedHotKeys);
  ArrayData keys(saved), names(saved);
  setk(rt, &keys, &names);
  env += rightAligned(static_cast<long>(saved), 2);
  for (std::size_t i = 0; i < saved; ++i) {
    env += rightAligned(static_cast<long>(keys[i].num()), 4);
    std::string name = names[i].str().substr(0, kNameWidth);
    name.append(kNameWidth - name.size(), ' ');
    env += name;
  }
  return env + beyond437;
}

// Accepts a short text: each part is checked against the length on its own. Hot keys are set one
// by one over the present ones, so a key that the text does not name keeps its assignment.
void rest_env(Runtime& rt, std::string_view env) {
  for (int n = 1; n <= kSettings; ++n) {
    const char c = at(env, kSettingsAt + static_cast<std::size_t>(n) - 1);
    // Any other character, such as the blank from a short text, leaves the setting as it is.
    if (c == 'T' || c == 'F') rt.settings.set(static_cast<Setting>(n), c == 'T');
  }
  rt.settings.setReadExit(at(env, kReadExitAt) == 'T');

  const long count = numericValue(env.size() > kCountAt ? env.substr(kCountAt, 2) : std::string_view());
  for (long i = 0; i < count; ++i) {
    const std::size_t from = kEnvFixedSize + static_cast<std::size_t>(i) * kEnvHotKeySize;
    if (from >= env.size()) break;  // missing
    const std::string_view entry = env.substr(from, kEnvHotKeySize);
    // A blank entry ends the list even when the count promises more.
    if (trimBlanks(entry).empty()) break;
    const int keyCode = static_cast<int>(numericValue(entry.substr(0, 4)));
    const std::string_view name = entry.size() > 4 ? entry.substr(4) : std::string_view();
    rt.keyboard.hotKeys().set(keyCode, std::string(rtrimView(name)));
  }

  // With less than a full screen part, the screen stays untouched.
  if (env.size() >= kScreenPart) {
    std::string screen(env.substr(0, kScreenPart));
    // The extra cells start after the last counted hot key: with 2 keys, at 4077 + 2 x 19 = 4115.
    // A negative count is taken as 0 so the offset cannot wrap round.
    const std::size_t beyond437 = kEnvFixedSize + static_cast<std::size_t>(std::max(count, 0L)) * kEnvHotKeySize;
    if (env.size() > beyond437) screen.append(env.substr(beyond437));
    rt.screen.buffer().restore(0, 0, kRows - 1, kCols - 1, screen);
  }
  rt.keyboard.setInsertMode(at(env, kLocksAt) == 'T');
  if (at(env, kLocksAt + 1) == 'T') {
    capslock(rt);
  } else {
    capsloff(rt);
  }
  const std::string_view colour = env.size() > kColorAt ? env.substr(kColorAt, kColorWidth) : std::string_view();
  rt.screen.setColor(trimBlanks(colour));
}

bool t_stat(const Runtime& rt, int which) {
  // The range check comes first because the number goes straight to the settings table.
  if (which < 1 || which > kSettings) return false;
  return rt.settings.on(which);
}

// Returns the full number of assignments even when the arrays are smaller, so a caller can call
// once without arrays to size them.
int setk(Runtime& rt, ArrayData* keys, ArrayData* names) {
  const auto& entries = rt.keyboard.hotKeys().entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (keys && i < keys->size()) (*keys)[i] = Value::integer(entries[i].first);
    if (names && i < names->size()) (*names)[i] = Value::chr(entries[i].second);
  }
  return static_cast<int>(entries.size());
}

void ctrlw(Runtime& rt) { rt.keyboard.stuff(std::string(1, static_cast<char>(key::CtrlW))); }

void registerToolkitProcedures(Runtime& rt) {
  // The procedure holds rt by reference, so rt must outlive the registration.
  rt.keyboard.registerProcedure("CTRLW", [&rt] { ctrlw(rt); });
}

}  // namespace qd
