// The tmux end-to-end driver: process handling, polling, capture parsing.
#include "tmux_driver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/value/text.h"

// Runs a program inside a private tmux server and reads back what its terminal shows. Session
// methods reach that server by running tmux client commands through run(), tied together by a
// socket in the session's own directory. Input goes out with send-keys, the screen comes back with
// capture-pane, and the wait methods repeat such looks until a condition holds or time runs out.
// The exit status takes another path: the shell around the program writes it to a file in the
// session directory, which is polled.
extern char** environ;

namespace qd::test {
namespace {

constexpr auto kPollInterval = 5ms;
// The program's escape delay in these sessions (ESCDELAY, unless a test
// gives its own), and the pause after an Esc that is longer than it.
constexpr const char* kEscDelay = "ESCDELAY=25";
constexpr auto kAfterEscape = 60ms;
constexpr auto kCommandTimeout = 15s;

// The status is the exit code, or 128 plus the signal number when a signal ended the command.
struct Result {
  int status = -1;
  std::string out, err;
};

// The environment for tmux itself: no outer tmux, UTF-8 so that captures
// keep their non-ASCII characters.
std::vector<std::string> childEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string_view v(*e);
    // The inherited LC_ALL goes because one is added below, and two entries of one name would
    // leave it unclear which counts.
    if (v.starts_with("TMUX=") || v.starts_with("TMUX_PANE=") || v.starts_with("LC_ALL=")) continue;
    env.emplace_back(v);
  }
  env.emplace_back("LC_ALL=C.UTF-8");
  return env;
}

// Runs argv (searched in PATH) and collects its output.
Result run(const std::vector<std::string>& argv) {
  int outPipe[2], errPipe[2];
  // Close-on-exec keeps the extra pipe ends out of the command; dup2 clears the flag on 1 and 2. A
  // leaked write end could live on in the tmux server that new-session starts, and the reads below
  // would then see no end of file.
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&fa, errPipe[1], 2);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // These strings own the bytes envp points to, so they must live until the spawn.
  std::vector<std::string> envStrings = childEnvironment();
  std::vector<char*> envp;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  // The parent must drop its write ends, or the pipes would stay open after the command ends.
  close(outPipe[1]);
  close(errPipe[1]);
  if (rc != 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    throw std::runtime_error("cannot run " + argv[0] + ": " + std::strerror(rc));
  }
  Result r;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  auto deadline = std::chrono::steady_clock::now() + kCommandTimeout;
  while (open > 0 && std::chrono::steady_clock::now() < deadline) {
    // Polling in slices of 100 ms lets the loop check the deadline even when the command is
    // silent.
    if (poll(fds, 2, 100) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[8192];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[i].fd);
        // poll ignores a negative descriptor, so the closed stream keeps its slot while the other
        // is read on.
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? r.out : r.err).append(buf, static_cast<std::size_t>(n));
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  // A stream still open here means the deadline passed; without the kill, waitpid could block on a
  // hung command. SIGKILL gives the status 128 + 9 = 137, which callers take as a failure.
  if (open > 0) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

std::string quoted(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out.push_back('"');
  out.append(s);
  out.push_back('"');
  return out;
}

std::string hexByte(unsigned char c) {
  char buf[3];
  std::snprintf(buf, sizeof buf, "%02x", c);
  return buf;
}

// One UTF-8 character starting at s[i]; its length.
std::size_t utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  // A stray continuation or invalid byte counts as one character, so scanning still moves forward.
  return 1;
}

// Applies the parameters of one ESC [ ... m sequence to the pen from left to right: "1;31" sets
// bold, then foreground 1. Codes not listed are passed over.
void applySgr(std::string_view params, TmuxCell& pen) {
  std::vector<int> p;
  std::size_t i = 0;
  // The <= gives an empty parameter its turn as 0: "" becomes {0}, a full reset, and "1;" becomes
  // {1, 0}.
  while (i <= params.size()) {
    std::size_t end = params.find_first_of(";:", i);
    if (end == std::string_view::npos) end = params.size();
    std::string_view num = params.substr(i, end - i);
    p.push_back(num.empty() ? 0 : std::atoi(std::string(num).c_str()));
    i = end + 1;
  }
  for (std::size_t k = 0; k < p.size(); ++k) {
    int v = p[k];
    if (v == 0) pen = TmuxCell{};
    else if (v == 1) pen.bold = true;
    else if (v == 2) pen.dim = true;
    else if (v == 4) pen.underline = true;
    else if (v == 5) pen.blink = true;
    else if (v == 7) pen.reverse = true;
    else if (v == 8) pen.hidden = true;
    else if (v == 22) pen.bold = pen.dim = false;
    else if (v == 24) pen.underline = false;
    else if (v == 25) pen.blink = false;
    else if (v == 27) pen.reverse = false;
    else if (v == 28) pen.hidden = false;
    else if (v >= 30 && v <= 37) pen.fg = v - 30;
    else if (v == 39) pen.fg = -1;
    else if (v >= 40 && v <= 47) pen.bg = v - 40;
    else if (v == 49) pen.bg = -1;
    else if (v >= 90 && v <= 97) pen.fg = v - 90 + 8;
    else if (v >= 100 && v <= 107) pen.bg = v - 100 + 8;
    else if ((v == 38 || v == 48) && k + 2 < p.size() && p[k + 1] == 5) {
      (v == 38 ? pen.fg : pen.bg) = p[k + 2];
      // Skips the mode and the colour index. In "38;5;4" they would otherwise be read again, 5 as
      // blink and 4 as underline.
      k += 2;
    } else if ((v == 38 || v == 48) && k + 4 < p.size() && p[k + 1] == 2) {
      k += 4;  // direct colour: not used by the program
    }
  }
}

}  // namespace

// Turns a capture with colour sequences into rows of cells, one per character. The pen outlives a
// line end, so a colour set in one row holds in the next until a sequence changes it.
std::vector<std::vector<TmuxCell>> parseCapturedCells(std::string_view s, int cols) {
  std::vector<std::vector<TmuxCell>> rows;
  std::vector<TmuxCell> line;
  TmuxCell pen;
  std::size_t i = 0;
  // Fills a short row up to cols with blanks in the pen's current colours, without its other
  // attributes. A longer row is not cut.
  auto endLine = [&] {
    while (static_cast<int>(line.size()) < cols) line.push_back(TmuxCell{" ", pen.fg, pen.bg});
    rows.push_back(std::move(line));
    line.clear();
  };
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == 0x1b && i + 1 < s.size() && s[i + 1] == '[') {
      std::size_t j = i + 2;
      while (j < s.size() && !(s[j] >= 0x40 && s[j] <= 0x7e)) ++j;
      // Only sequences ending in 'm' change the pen; others are dropped. An unfinished one runs to
      // the end of the text and stops the loop.
      if (j < s.size() && s[j] == 'm') applySgr(s.substr(i + 2, j - i - 2), pen);
      i = j + 1;
      continue;
    }
    if (c == '\n') {
      endLine();
      ++i;
      continue;
    }
    std::size_t n = std::min(utf8Length(c), s.size() - i);
    TmuxCell cell = pen;
    cell.text = std::string(s.substr(i, n));
    line.push_back(std::move(cell));
    i += n;
  }
  // Text after the last newline still makes a row, but a closing newline adds no empty one.
  if (!line.empty()) endLine();
  return rows;
}

// run() throws when tmux cannot be started, so that case has to be turned into false here.
bool TmuxSession::tmuxAvailable() {
  try {
    return run({"tmux", "-V"}).status == 0;
  } catch (...) {
    return false;
  }
}

TmuxSession::TmuxSession(std::vector<std::string> argv, TmuxOptions o) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "qdtmuxXXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  dir_ = tmpl;
  socket_ = dir_ + "/tmux.sock";
  {
    std::ofstream conf(dir_ + "/tmux.conf");
    // With no status line, the whole window height belongs to the program; with no escape time,
    // tmux hands on an Esc without waiting to see what follows.
    conf << "set -g status off\n"
            "set -g escape-time 0\n"
            "set -g remain-on-exit on\n"
            "set -g history-limit 0\n";
  }
  // $0 is the session's directory; the program is "$@".
  const std::string script = "\"$@\"; echo $? > \"$0/.exit-status\"; exec sleep 2147483647";
  // dir_ becomes the script's $0 and the words from env on become "$@", so the program's arguments
  // need no shell quoting. Once the status is written, the shell turns into a long sleep, which
  // keeps the pane and its last screen readable.
  std::vector<std::string> cmd = {"new-session",
                                  "-d",
                                  "-s",
                                  target_,
                                  "-x",
                                  std::to_string(o.cols),
                                  "-y",
                                  std::to_string(o.rows),
                                  "-c",
                                  o.cwd.empty() ? dir_ : o.cwd,
                                  "sh",
                                  "-c",
                                  script,
                                  dir_,
                                  "env",
                                  "TERM=" + o.term,
                                  "LC_ALL=C.UTF-8"};
  if (std::none_of(o.env.begin(), o.env.end(), [](const std::string& e) { return e.starts_with("ESCDELAY="); }))
    cmd.push_back(kEscDelay);
  // These must stand before argv, since env takes NAME=value words only up to the command name.
  // They come after TERM and LC_ALL, so a test can override both.
  for (const auto& e : o.env) cmd.push_back(e);
  for (const auto& a : argv) cmd.push_back(a);
  std::vector<std::string> full = {"tmux", "-u", "-S", socket_, "-f", dir_ + "/tmux.conf"};
  full.insert(full.end(), cmd.begin(), cmd.end());
  Result r = run(full);
  if (r.status != 0) {
    // The destructor does not run when a constructor throws, so the directory is removed here.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    throw std::runtime_error("tmux new-session failed: " + r.err);
  }
}

// The server is stopped first, because its socket lies in the directory removed afterwards.
// Exceptions are swallowed, since one leaving a destructor would end the test process.
TmuxSession::~TmuxSession() {
  try {
    run({"tmux", "-S", socket_, "kill-server"});
  } catch (...) {
  }
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::string TmuxSession::tmux(std::vector<std::string> args) {
  std::vector<std::string> full = {"tmux", "-u", "-S", socket_};
  full.insert(full.end(), args.begin(), args.end());
  Result r = run(full);
  if (r.status != 0) throw std::runtime_error("tmux " + (args.empty() ? "" : args[0]) + " failed: " + r.err);
  return r.out;
}

void TmuxSession::key(const std::string& name) {
  tmux({"send-keys", "-t", target_, name});
  // Without the pause, a key sent right after Esc could arrive within the program's escape delay
  // and be read with it as one sequence.
  if (name == "Escape" || name == "Esc" || name == "C-[") std::this_thread::sleep_for(kAfterEscape);
}

void TmuxSession::keys(std::initializer_list<std::string> names) {
  for (const auto& n : names) key(n);
}

// With -l tmux looks up no key names: "Enter" types five letters.
void TmuxSession::type(const std::string& text) { tmux({"send-keys", "-t", target_, "-l", text}); }

void TmuxSession::bytes(std::string_view raw) {
  std::vector<std::string> args = {"send-keys", "-t", target_, "-H"};
  for (const unsigned char c : textBytes(raw)) args.push_back(hexByte(c));
  tmux(args);
  // Only a lone Esc gets the pause; a sequence such as ESC [ A goes out whole and at once.
  if (raw == "\x1b") std::this_thread::sleep_for(kAfterEscape);
}

TmuxSession::Screen TmuxSession::screen() {
  // -N keeps trailing blanks, so a row's text matches what stands on the screen up to its end.
  std::string out = tmux({"capture-pane", "-t", target_, "-p", "-N"});
  Screen rows;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  return rows;
}

// Takes a new capture at each call, so two calls may show different moments. A row outside the
// screen gives an empty string.
std::string TmuxSession::row(int r) {
  Screen s = screen();
  return r >= 0 && r < static_cast<int>(s.size()) ? s[static_cast<std::size_t>(r)] : std::string();
}

// Counts each character as one column: for "aéb", column 1 and length 1 give "é", though it takes
// two bytes. A short row gives fewer characters.
std::string utf8Columns(std::string_view row, int col, int n) {
  std::string out;
  int column = 0;
  for (std::size_t i = 0; i < row.size() && column < col + n;) {
    std::size_t len = std::min(utf8Length(static_cast<unsigned char>(row[i])), row.size() - i);
    if (column >= col) out.append(row.substr(i, len));
    i += len;
    ++column;
  }
  return out;
}

std::string TmuxSession::text(int r, int col, int n) { return utf8Columns(row(r), col, n); }

std::vector<std::vector<TmuxCell>> TmuxSession::cells() {
  // The width is asked for each time, so the padding stays right after resize().
  int cols = std::atoi(format("#{pane_width}").c_str());
  return parseCapturedCells(tmux({"capture-pane", "-t", target_, "-p", "-N", "-e"}), cols);
}

std::string TmuxSession::dump() {
  std::ostringstream o;
  Screen s = screen();
  o << "screen (" << s.size() << " rows):\n";
  for (std::size_t r = 0; r < s.size(); ++r) {
    char num[24];
    std::snprintf(num, sizeof num, "%2zu", r);
    o << num << " |" << s[r] << "|\n";
  }
  return o.str();
}

::testing::AssertionResult TmuxSession::waitFor(const std::function<bool(const Screen&)>& pred,
                                                std::chrono::milliseconds timeout, std::string_view what) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The condition is tested before the deadline, so even a zero timeout gets one look.
    if (pred(screen())) return ::testing::AssertionSuccess();
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(kPollInterval);
  }
  // dump() captures afresh, so the screen reported may be newer than the last one tested.
  return ::testing::AssertionFailure() << "timed out after " << timeout.count() << " ms waiting for " << what << "\n"
                                       << dump();
}

::testing::AssertionResult TmuxSession::waitForText(std::string_view text, std::chrono::milliseconds timeout) {
  return waitFor(
      [&](const Screen& s) {
        // The text must lie within one row; a match across a row break is not found.
        for (const auto& r : s)
          if (r.find(text) != std::string::npos) return true;
        return false;
      },
      timeout, quoted(text));
}

::testing::AssertionResult TmuxSession::waitForRow(int r, std::string_view prefix, std::chrono::milliseconds timeout) {
  return waitFor(
      [&](const Screen& s) {
        return r >= 0 && r < static_cast<int>(s.size()) && s[static_cast<std::size_t>(r)].starts_with(prefix);
      },
      timeout, "row " + std::to_string(r) + " to start with " + quoted(prefix));
}

::testing::AssertionResult TmuxSession::waitForExit(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!exited()) {
    if (std::chrono::steady_clock::now() >= deadline)
      return ::testing::AssertionFailure() << "the program did not end\n" << dump();
    std::this_thread::sleep_for(kPollInterval);
  }
  return ::testing::AssertionSuccess();
}

std::string TmuxSession::format(const std::string& fmt) {
  std::string out = tmux({"display-message", "-p", "-t", target_, fmt});
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// Both sides padded with a blank, so that "echo" does not match "-echo".
static std::string padded(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out.push_back(' ');
  // stty puts ';' after some settings; as a blank it lets "min = 1" match in "min = 1; time = 0".
  for (char c : s) out.push_back(c == '\n' || c == ';' ? ' ' : c);
  out.push_back(' ');
  return out;
}

bool TtyModes::has(std::string_view flag) const { return padded(text).find(padded(flag)) != std::string::npos; }

// The pane's own process is the shell, and the program is its child, env having been replaced by
// it. The child may not exist yet, hence the retries; once the program has ended the answer is -1.
int TmuxSession::programPid() {
  const std::string shell = format("#{pane_pid}");
  const std::string children = "/proc/" + shell + "/task/" + shell + "/children";
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(children);
    int pid = 0;
    if (in >> pid && pid > 0) return pid;
    if (exited()) break;
    std::this_thread::sleep_for(kPollInterval);
  }
  return -1;
}

bool TmuxSession::exited() {
  std::ifstream in(dir_ + "/.exit-status");
  int status = 0;
  // The shell creates the file before writing to it, so only a readable number counts as the end.
  return static_cast<bool>(in >> status);
}

int TmuxSession::exitStatus() {
  std::ifstream in(dir_ + "/.exit-status");
  int status = -1;
  if (!(in >> status)) return -1;
  return status;
}

// The shell reports a death by signal as 128 plus its number: 130 means signal 2, SIGINT. While
// the program runs, the status -1 gives 0.
int TmuxSession::exitSignal() {
  int status = exitStatus();
  return status > 128 ? status - 128 : 0;
}

TtyModes TmuxSession::ttyModes() {
  // stty asks the pane's terminal from outside. The sleeping shell keeps it open, so the modes a
  // program left behind can be read after its end.
  Result r = run({"stty", "-a", "-F", format("#{pane_tty}")});
  if (r.status != 0) throw std::runtime_error("stty failed: " + r.err);
  return TtyModes{r.out};
}

void TmuxSession::resize(int cols, int rows) {
  // Returns without waiting for the program to redraw; wait for the new screen before checking it.
  tmux({"resize-window", "-t", target_, "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

}  // namespace qd::test
