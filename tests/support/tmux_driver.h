// End-to-end driver: runs a program in a private tmux server at 80 x 25,
// sends it keys and reads its screen back as text and as cells with colours.
//
// Each session has its own server on a socket in a fresh temporary directory
// (tmux -S), with a config written first (status off, escape-time 0,
// remain-on-exit on); the program runs as `env TERM=<term> LC_ALL=C.UTF-8
// ESCDELAY=25 <env...> <argv...>` (a test that gives ESCDELAY itself, even
// empty for the program's default, replaces the 25). Waiting is done by polling the screen until it shows
// what is expected or a deadline passes; the wait's result then carries a
// dump of the screen, so EXPECT_TRUE(s.waitForText("Ready")) explains itself.
//
// A small shell runs the program and, when it ends, writes its exit status
// to a file and stays, as a user's shell would: the pane then still shows
// the terminal as the program left it (tmux resets a dead pane's modes), and
// the status does not depend on tmux (which does not always collect it).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qd::test {

using namespace std::chrono_literals;

// One cell of the pane as capture-pane -e describes it. Colours are the
// terminal's numbers (0-7, 8-15 bright, up to 255), -1 for the default.
struct TmuxCell {
  std::string text;  // the character, UTF-8
  int fg = -1;
  int bg = -1;
  bool bold = false, dim = false, underline = false, blink = false, reverse = false, hidden = false;
};

struct TmuxOptions {
  int cols = 80;
  int rows = 25;
  std::string term = "tmux-256color";
  std::vector<std::string> env = {};  // extra NAME=value for the program
  std::string cwd = {};               // the program's directory; "" = the session's temp dir
};

// The terminal modes of a pane as stty -a reports them, with a test per flag.
struct TtyModes {
  std::string text;
  bool has(std::string_view flag) const;  // has("icanon"), has("-echo")
};

class TmuxSession {
 public:
  using Screen = std::vector<std::string>;

  // Starts the server and the program; throws std::runtime_error when tmux
  // cannot start it.
  explicit TmuxSession(std::vector<std::string> argv, TmuxOptions options = {});
  ~TmuxSession();  // kills the server and removes the temporary directory
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  static bool tmuxAvailable();
  // The session's temporary directory; tests may put their files there.
  const std::string& dir() const noexcept { return dir_; }

  // One key by its tmux name ("Enter", "Escape", "F2", "C-w", "BTab", "a"),
  // one send per key. After Escape the driver waits longer than the
  // program's escape delay, so Esc never merges with the next key.
  void key(const std::string& name);
  void keys(std::initializer_list<std::string> names);
  void type(const std::string& text);  // literal text, UTF-8 (send-keys -l)
  void bytes(std::string_view raw);    // raw bytes as another terminal sends them (send-keys -H)

  // The pane's rows as UTF-8, trailing blanks kept (capture-pane -p -N).
  // Rows hold multi-byte characters (box drawing, shades): to cut them by
  // screen column use text() or utf8Columns(), not substr().
  Screen screen();
  std::string row(int r);
  // n columns of row r from column col, as UTF-8.
  std::string text(int r, int col, int n);
  // The pane's cells with their colours and attributes (capture-pane -e).
  std::vector<std::vector<TmuxCell>> cells();

  // Polls until the screen satisfies pred; on timeout the result fails with
  // the screen dumped.
  ::testing::AssertionResult waitFor(const std::function<bool(const Screen&)>& pred,
                                     std::chrono::milliseconds timeout = 10s, std::string_view what = "");
  ::testing::AssertionResult waitForText(std::string_view text, std::chrono::milliseconds timeout = 10s);
  // Row r starts with prefix.
  ::testing::AssertionResult waitForRow(int r, std::string_view prefix, std::chrono::milliseconds timeout = 10s);
  ::testing::AssertionResult waitForExit(std::chrono::milliseconds timeout = 10s);
  // The screen framed with row numbers, for failure messages.
  std::string dump();

  // The program's process (waits for it to start; -1 when it does not), its
  // state once it ended, the pane's terminal modes, and any tmux format of
  // the pane (#{alternate_on}, #{cursor_flag}, #{cursor_x}...).
  int programPid();
  bool exited();
  int exitStatus();  // -1 while running; 128 + n after signal n, as a shell reports it
  int exitSignal();  // 0 when it did not die of a signal
  TtyModes ttyModes();
  std::string format(const std::string& fmt);
  void resize(int cols, int rows);

  // Runs a tmux command on this session's server; returns its standard output.
  std::string tmux(std::vector<std::string> args);

 private:
  std::string dir_;
  std::string socket_;
  std::string target_ = "qd";
};

// Columns col .. col+n-1 of a UTF-8 screen row (one character per column).
std::string utf8Columns(std::string_view row, int col, int n);

// capture-pane -e output parsed into cells (exposed for the driver's own tests).
std::vector<std::vector<TmuxCell>> parseCapturedCells(std::string_view captured, int cols);

}  // namespace qd::test
