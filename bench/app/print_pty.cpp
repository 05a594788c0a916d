// Benchmark: the print run itself on a real terminal, as the user waits for
// it. The program (runQuilldoc) runs on a pty with the ncursesw backend, its
// screen drawn by ncurses into the pty (a thread reads the other side, as a
// terminal emulator would), and prints 100,000 letters of the print
// benchmark's form to a file: the print run's own loop, with its look at the
// keyboard for Esc and the letters passing over the screen. Keys are handed
// to the program's waits from a script; every look at the keyboard between
// letters is the backend's own (a poll of the pty), and every frame of an
// exploding window is held on the pty as long as the program holds it (the
// terminal's own hold: a poll that no key ends). The run is timed from the
// Enter that accepts the file name to the main menu's next wait, in turns
// with the floor (the same bytes written in 256 KB chunks; again flushed to
// disk with fsync, as the program makes its file), with the same
// run without the window animation (XPLODE off) and on the headless
// terminal (no terminal, no hold), best of five each.
//
//   bench_print_pty <letters-table.dbf> <work-dir>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "form_letter.h"
#include "forms/form_store.h"
#include "platform/console/keys.h"
#include "platform/runtime/runtime.h"
#include "platform/term/ncurses_terminal.h"
#include "shell/quilldoc.h"

namespace {

using namespace qd::bench;

constexpr int kLetters = 100000;
constexpr int kTurns = 5;

// The keys of one run: output to a file, the form selected, Print, every
// letter, the proposed file name, then Quit.
struct Script {
  std::deque<int> keys;
  std::size_t startAt = 0, endAt = 0;  // the keys whose wait starts / ends the timing
};
Script runScript() {
  Script s;
  auto add = [&](int k) { s.keys.push_back(k); };
  add('O');
  add('S');
  add(qd::key::Enter);
  add('P');
  for (char c : std::to_string(kLetters)) add(c);
  add(qd::key::Enter);
  s.startAt = s.keys.size();
  add(qd::key::Enter);  // the proposed file name: the run starts
  s.endAt = s.keys.size();
  add('Q');  // the main menu again: the run is over
  add(' ');
  return s;
}

// Hands the script's keys to the program's waits and notes when the keys
// that start and end the timing are asked for; a look at the keyboard that
// does not wait (the print run's between letters) goes to the backend.
class ScriptedKeys : public qd::Terminal {
 public:
  ScriptedKeys(qd::Terminal& real, Script s, bool pollsReal) : real_(real), s_(std::move(s)), pollsReal_(pollsReal) {}
  void present(const qd::ScreenBuffer& screen, int r, int c, bool v) override { real_.present(screen, r, c, v); }
  std::optional<int> readKey(int timeoutMs) override {
    if (timeoutMs == 0) return pollsReal_ ? real_.readKey(0) : std::nullopt;
    if (s_.keys.empty()) return qd::key::Esc;
    if (given_ == s_.startAt) start_ = Clock::now();
    if (given_ == s_.endAt) ms_ = msSince(start_);
    ++given_;
    const int k = s_.keys.front();
    s_.keys.pop_front();
    return k;
  }
  bool hasColors() const override { return real_.hasColors(); }
  // The frames of an animation stay on view as the real terminal keeps them.
  void hold(int ms) override { real_.hold(ms); }
  // QD_BENCH_LOOK_EVERY_LETTER=1: the keyboard looked at after every letter,
  // as the print run did before, for comparison.
  int keyLookIntervalMs() const noexcept override { return everyLetter_ ? 0 : real_.keyLookIntervalMs(); }
  double ms() const { return ms_; }
  std::size_t given() const { return given_; }

 private:
  qd::Terminal& real_;
  Script s_;
  bool pollsReal_;
  const bool everyLetter_ = std::getenv("QD_BENCH_LOOK_EVERY_LETTER") != nullptr;
  std::size_t given_ = 0;
  Clock::time_point start_{};
  double ms_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <letters-table.dbf> <work-dir>\n", argv[0]);
    return 2;
  }
  const std::string table = std::filesystem::absolute(argv[1]).string(), dir = argv[2] + std::string("/pty");
  std::filesystem::create_directories(dir);
  if (::chdir(dir.c_str()) != 0) return 2;
  {
    // The form library with the print benchmark's letter.
    qd::Table::create(std::string(qd::kFormFile),
                      {{"DESCRIPT", 'C', qd::kDescriptLen, 0, 0}, {"MEMO_ORIG", 'M', 10, 0, 0}});
    auto lib = qd::Table::open(std::string(qd::kFormFile), qd::OpenMode::ReadWrite);
    lib->append({{0, qd::Value::chr("REMINDER")}, {1, qd::Value::memo(formLetter())}});
  }
  int master = -1, slave = -1;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
    std::perror("openpty");
    return 1;
  }
  std::atomic<long long> drawn{0};
  std::thread reader([&] {
    char buf[65536];
    for (;;) {
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;
      drawn += n;
    }
  });
  double ptyMs = 1e300, stillMs = 1e300, headlessMs = 1e300, floorMs = 1e300, durableMs = 1e300;
  long long bytes = 0, drawnPerRun = 0;
  bool ok = true;
  {
    qd::NcursesOptions o;
    o.termType = "xterm";
    o.inFd = slave;
    o.outFd = slave;
    o.handleSignals = false;
    qd::NcursesTerminal tty(o);
    for (int turn = 0; turn < kTurns; ++turn) {
      // On the pty with the windows exploding (the program's default), on
      // the pty without, and headless.
      for (int way = 0; way < 3; ++way) {
        const bool onPty = way < 2, exploding = way == 0;
        std::remove("QUILLDOC.PRN");
        ::sync();
        qd::HeadlessTerminal headless;
        ScriptedKeys keys(onPty ? static_cast<qd::Terminal&>(tty) : headless, runScript(), onPty);
        qd::Runtime rt(keys, "/dev/null");
        if (!exploding) rt.vars.declarePublic("XPLODE") = qd::Value::logic(false);
        const long long before = drawn;
        std::string farewell;
        const int code = qd::runQuilldoc(rt, {table}, &farewell);
        if (code != 0) std::fprintf(stderr, "%s\n", farewell.c_str());
        if (code != 0 || keys.ms() < 0) {
          ok = false;
          std::fprintf(stderr, "%s run: exit %d after %zu keys\n", onPty ? "pty" : "headless", code, keys.given());
          if (!onPty)
            for (int r = 0; r < qd::kRows; ++r)
              std::fprintf(stderr, "%2d|%s\n", r, headless.shown().rowText(r).c_str());
        }
        double& best = way == 0 ? ptyMs : way == 1 ? stillMs : headlessMs;
        best = std::min(best, keys.ms());
        if (way == 0) drawnPerRun = drawn - before;
        bytes = fileSize("QUILLDOC.PRN");
      }
      ::sync();
      floorMs = std::min(floorMs, writeFloor("FLOOR.PRN", bytes));
      ::sync();
      durableMs = std::min(durableMs, writeFloor("FLOOR.PRN", bytes, true));
    }
    tty.close();
  }
  ::close(slave);
  ::close(master);
  reader.join();
  std::printf("print    %d letters of the print benchmark's form to a file (%lld bytes), best of %d\n", kLetters, bytes,
              kTurns);
  std::printf("floor    the same bytes written        %9.1f ms\n", floorMs);
  std::printf("pty      the print run, ncursesw       %9.1f ms  %.2fx the floor (goal <= 2x), %lld bytes drawn%s\n",
              ptyMs, ptyMs / floorMs, drawnPerRun, ptyMs / floorMs > 2.0 ? "  MISSED" : "");
  std::printf("still    the same, windows not exploding %7.1f ms  %.2fx the floor; the animation %.1f ms\n", stillMs,
              stillMs / floorMs, ptyMs - stillMs);
  std::printf("headless the print run, no terminal    %9.1f ms  %.2fx the floor\n", headlessMs, headlessMs / floorMs);
  // The program makes its file durable before putting it in place; the goal's
  // floor does not, so this floor shows what that part costs on this disk.
  std::printf("durable  the floor's bytes, fsync'd      %7.1f ms  the pty run %.2fx it\n", durableMs,
              ptyMs / durableMs);
  std::remove("QUILLDOC.PRN");
  if (!ok) {
    std::printf("FAILED: a run did not end at the main menu\n");
    return 1;
  }
  return 0;
}
