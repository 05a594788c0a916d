// The ON/OFF settings of a run (SET BELL, SET CONSOLE, SET PRINTER, ...) and
// READEXIT, read by the screen, the keyboard's editors and the line output.
#pragma once

#include <array>
#include <cstddef>
#include <functional>

namespace qd {

// Numbers as the environment text and T_STAT use them (14 repeats 13).
enum class Setting {
  Alternate = 1,
  Bell,
  Century,
  Confirm,
  Console,
  Cursor,
  Deleted,
  Delimiters,
  Escape,
  Exact,
  Exclusive,
  Fixed,
  Intensity,
  Intensity2,
  Printer,
  Scoreboard,
  Softseek,
  Unique,
  Wrap
};

class Settings {
 public:
  Settings() {
    // The runtime's defaults.
    for (Setting s : {Setting::Bell, Setting::Console, Setting::Cursor, Setting::Escape, Setting::Exclusive,
                      Setting::Intensity, Setting::Scoreboard})
      on_[index(static_cast<int>(s))] = true;
  }

  bool on(Setting s) const noexcept { return on_[index(static_cast<int>(s))]; }
  bool on(int number) const noexcept { return number >= 1 && number <= 19 && on_[index(number)]; }
  // Switching ALTERNATE off first calls the hook set for it (the line output
  // puts its buffered bytes on disk, so the file can be read back while it
  // is still open).
  void set(Setting s, bool on) {
    bool& slot = on_[index(static_cast<int>(s))];
    if (s == Setting::Alternate && slot && !on && leavingAlternate_) leavingAlternate_();
    slot = on;
  }
  void onLeavingAlternate(std::function<void()> hook) { leavingAlternate_ = std::move(hook); }
  // PRINTER and ALTERNATE as given, without the hook: the error policy's
  // message goes to the screen alone, and a write that failed is not tried
  // again in the middle of reporting it.
  void setEchoes(bool printer, bool alternate) noexcept {
    on_[index(static_cast<int>(Setting::Printer))] = printer;
    on_[index(static_cast<int>(Setting::Alternate))] = alternate;
  }

  bool readExit() const noexcept { return readExit_; }
  void setReadExit(bool on) noexcept { readExit_ = on; }

 private:
  // By T_STAT number - 1; INTENSITY is 13 and 14.
  static std::size_t index(int number) noexcept { return static_cast<std::size_t>(number == 14 ? 12 : number - 1); }

  std::array<bool, 19> on_{};
  bool readExit_ = false;
  std::function<void()> leavingAlternate_;
};

}  // namespace qd
