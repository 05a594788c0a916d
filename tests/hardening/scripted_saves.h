// The program run in a child process, headlessly, on a script of keys that
// saves forms (and queries) as a user would: "Create new Form", a
// description, no shell form, no text file, two lines typed, F10; "Edit
// current form", a character added, F10; the query
// builder's "Edit" with a typed condition, then "Save" with a description.
// Each save is confirmed to the parent through a pipe when the program asks
// for the key after it (the save has returned by then), so a parent that
// kills the child knows which saves were complete. Also: both readers' view
// of a table (the table layer and python3-dbfread), field by field.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/console/keys.h"
#include "platform/runtime/runtime.h"
#include "platform/table/work_areas.h"
#include "platform/term/headless_terminal.h"
#include "platform/value/text.h"
#include "shell/quilldoc.h"

namespace qd::hardening {

// Keys with an optional note: the note goes to the pipe when its key is
// asked for. Polls see no key waiting (as with a person typing), so every
// screen draws and waits before each key.
class NotingTerminal : public HeadlessTerminal {
 public:
  struct Step {
    int key;
    std::string note;
  };
  NotingTerminal(std::deque<Step> script, int noteFd) : script_(std::move(script)), fd_(noteFd) {}

  std::optional<int> readKey(int timeoutMs) override {
    if (timeoutMs == 0 || script_.empty()) {
      if (timeoutMs < 0 && script_.empty()) throw ScriptExhausted{};
      return std::nullopt;
    }
    Step s = std::move(script_.front());
    script_.pop_front();
    if (!s.note.empty() && fd_ >= 0) {
      const std::string line = s.note + "\n";
      (void)!::write(fd_, line.data(), line.size());
    }
    return s.key;
  }

 private:
  std::deque<Step> script_;
  int fd_;
};

// A form saved by the script: its description (as stored, Caps Lock on) and
// its text.
inline std::string formText(const std::string& name) { return "Text of " + name + "\r\nSecond line of " + name; }
// The same form after editCurrentForm().
inline std::string editedFormText(const std::string& name) { return "Text of " + name + "!\r\nSecond line of " + name; }

class SaveScript {
 public:
  SaveScript& key(int k) {
    steps_.push_back({k, pendingNote_});
    pendingNote_.clear();
    return *this;
  }
  SaveScript& text(std::string_view t) {
    for (const unsigned char c : textBytes(t)) key(c);
    return *this;
  }
  // The builder's menu item n.
  SaveScript& menu(int n) {
    key(key::Home);
    for (int i = 1; i < n; ++i) key(key::Down);
    return key(key::Enter);
  }
  // name: upper-case letters, digits and '-' (the description is typed
  // with Caps Lock on).
  SaveScript& saveForm(const std::string& name) {
    key('C').text(name).key(key::Enter).key(key::Enter).key(key::Enter);
    text("Text of " + name).key(key::Enter).text("Second line of " + name).key(key::F10);
    pendingNote_ = "form " + name;
    return *this;
  }
  // "Edit current form": "!" at the end of its first line, F10. Right after
  // saveForm(name) the current form is that one.
  SaveScript& editCurrentForm(const std::string& name) {
    key('E').key(key::End).text("!").key(key::F10);
    pendingNote_ = "edited " + name;
    return *this;
  }
  // From the main menu: build the query (CITY="<name>") by editing it, save
  // it as <name>, leave the builder. Caps Lock is on in the query entry, so
  // the letters are typed in small letters to come out as capitals.
  SaveScript& saveQuery(const std::string& name) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    key('B').menu(kEdit).text("(city=\"" + lower + "\")").key(key::Enter).key(key::Enter);
    menu(kSave).text(name).key(key::Enter);
    pendingNote_ = "query " + name;
    return key(key::End).key(key::Enter);
  }
  SaveScript& quit() { return key('Q').key(' '); }
  std::deque<NotingTerminal::Step> steps() const { return {steps_.begin(), steps_.end()}; }

 private:
  static constexpr int kSave = 5, kEdit = 7;  // items of the query builder's menu
  std::vector<NotingTerminal::Step> steps_;
  std::string pendingNote_;
};

// Holds children back until they are let go together, so that two copies
// really start at the same moment.
class StartGate {
 public:
  StartGate() {
    if (::pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
  }
  ~StartGate() {
    for (int fd : fds_)
      if (fd >= 0) ::close(fd);
  }
  StartGate(const StartGate&) = delete;
  StartGate& operator=(const StartGate&) = delete;
  // In a child: blocks until open() (or the parent's end). The child's copy
  // of the writing end is closed first, so only the parent's keeps it shut.
  void waitHere() {
    if (fds_[1] >= 0) ::close(fds_[1]);
    fds_[1] = -1;
    char c;
    (void)!::read(fds_[0], &c, 1);
  }
  // Lets every child waiting here go.
  void open() {
    if (fds_[1] >= 0) ::close(fds_[1]);
    fds_[1] = -1;
  }

 private:
  int fds_[2] = {-1, -1};
};

// A child process running the program on `table` in `dir` with the script
// (after the gate opens, when one is given).
class ProgramChild {
 public:
  ProgramChild(const std::string& dir, const std::string& table, const SaveScript& script, StartGate* gate = nullptr) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      if (gate) gate->waitHere();
      int code = 99;
      if (::chdir(dir.c_str()) == 0) {
        try {
          NotingTerminal term(script.steps(), fds[1]);
          Runtime rt(term, dir + "/printer.out");
          std::string farewell;
          code = runQuilldoc(rt, {table}, &farewell);
          if (!farewell.empty()) {
            const std::string line = "farewell " + farewell + "\n";
            (void)!::write(fds[1], line.data(), line.size());
          }
        } catch (...) {
          code = 98;
        }
      }
      ::_exit(code);
    }
    ::close(fds[1]);
    notesFd_ = fds[0];
  }
  ~ProgramChild() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      wait();
    }
    if (notesFd_ >= 0) ::close(notesFd_);
  }
  ProgramChild(const ProgramChild&) = delete;
  ProgramChild& operator=(const ProgramChild&) = delete;

  bool started() const noexcept { return pid_ > 0; }
  void kill9() {
    if (pid_ > 0 && !reaped_) ::kill(pid_, SIGKILL);
  }
  // Waits for the end; the exit code, or -signal.
  int wait() {
    if (reaped_) return status_;
    int st = 0;
    while (::waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
    return status_;
  }
  // The notes the child wrote (after wait(): all of them).
  std::vector<std::string> notes() {
    std::string all;
    char buf[4096];
    for (ssize_t n; (n = ::read(notesFd_, buf, sizeof buf)) > 0;) all.append(buf, static_cast<std::size_t>(n));
    buffered_ += all;
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t nl; (nl = buffered_.find('\n', start)) != std::string::npos; start = nl + 1)
      out.push_back(buffered_.substr(start, nl - start));
    return out;
  }

 private:
  pid_t pid_ = -1;
  int notesFd_ = -1;
  bool reaped_ = false;
  int status_ = -1;
  std::string buffered_;
};

inline std::string hexOf(std::string_view s) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (const unsigned char c : textBytes(s)) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out.empty() ? std::string("-") : out;
}

// One line per record, the fields' bytes in hex separated by blanks,
// character fields without trailing blanks, "-" for an empty field: as
// dbfread_dump.py prints them. Throws RuntimeError when the table layer
// cannot read the table.
inline std::vector<std::string> tableLayerRows(const std::string& path) {
  std::vector<std::string> rows, deleted;
  auto t = Table::open(path, OpenMode::ReadOnly);
  for (t->goTop(); !t->eof(); t->skip(1)) {
    std::string line;
    for (int i = 0; i < static_cast<int>(t->fields().size()); ++i) {
      std::string v = t->fields()[static_cast<std::size_t>(i)].type == 'M' ? t->value(i).str() : std::string(t->raw(i));
      if (t->fields()[static_cast<std::size_t>(i)].type != 'M') v.erase(v.find_last_not_of(std::string(" \0", 2)) + 1);
      line += (i ? " " : "") + hexOf(v);
    }
    (t->deleted() ? deleted : rows).push_back(line);
  }
  rows.insert(rows.end(), deleted.begin(), deleted.end());
  return rows;
}

// The same as python3-dbfread reads it; the first entry starts with
// "dbfread:" when it fails.
inline std::vector<std::string> dbfreadRows(const std::string& path) {
  const std::string cmd = "/usr/bin/python3 '" QD_SOURCE_DIR "/tests/hardening/dbfread_dump.py' '" + path + "' 2>&1";
  std::vector<std::string> rows;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return {"dbfread: popen failed"};
  std::string line;
  char buf[8192];
  while (std::fgets(buf, sizeof buf, p)) {
    line += buf;
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
      rows.push_back(line);
      line.clear();
    }
  }
  if (::pclose(p) != 0 && (rows.empty() || rows[0].rfind("dbfread:", 0) != 0))
    rows.insert(rows.begin(), "dbfread: failed");
  return rows;
}

}  // namespace qd::hardening
