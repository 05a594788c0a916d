// Fixture of the hardening tests: the whole program run headlessly by
// runQuilldoc in a fresh directory with scripted keys (the screen kept at
// every key), and a snapshot of the directory's files to tell what a run
// wrote.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/console/keys.h"
#include "platform/runtime/runtime.h"
#include "shell/quilldoc.h"
#include "support/screen_script.h"

namespace qd::hardening {

// Every file of a directory with its bytes and modification time.
struct DirSnapshot {
  struct File {
    std::string bytes;
    timespec mtime{};
  };
  std::map<std::string, File> files;

  static DirSnapshot of(const std::string& dir) {
    DirSnapshot s;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      File f;
      f.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      struct stat st {};
      ::stat(e.path().c_str(), &st);
      f.mtime = st.st_mtim;
      s.files[e.path().filename().string()] = std::move(f);
    }
    return s;
  }
  // "" when both hold the same files, same bytes, same times; else what differs.
  std::string differenceFrom(const DirSnapshot& before) const {
    std::string why;
    for (const auto& [name, f] : before.files) {
      auto it = files.find(name);
      if (it == files.end()) why += name + " removed; ";
      else if (it->second.bytes != f.bytes) why += name + " rewritten; ";
      else if (it->second.mtime.tv_sec != f.mtime.tv_sec || it->second.mtime.tv_nsec != f.mtime.tv_nsec)
        why += name + " touched; ";
    }
    for (const auto& [name, f] : files)
      if (!before.files.count(name)) why += name + " created; ";
    return why;
  }
};

class HeadlessProgram : public ::testing::Test {
 protected:
  struct Outcome {
    int code = -1;
    bool scriptUsedUp = false;  // the program still waited for a key
    std::string farewell;
  };

  void keys(std::initializer_list<int> k) { term.feed(k); }
  void typeText(std::string_view s) { term.feedText(s); }

  Outcome run(const std::vector<std::string>& args) {
    Outcome o;
    Runtime rt(term, dir.path() + "/printer.out");
    try {
      o.code = runQuilldoc(rt, args, &o.farewell);
    } catch (const HeadlessTerminal::ScriptExhausted&) {
      o.scriptUsedUp = true;
    }
    return o;
  }

  // Row 0 of the screen seen when the program last waited for a key, or of
  // the screen it left.
  std::string lastRow0() const {
    const ScreenBuffer& s = term.screens().empty() ? term.shown() : term.screens().back();
    return test::RecordingTerminal::cells(s, 0, 0, kCols);
  }

  test::TempWorkDir dir;
  test::RecordingTerminal term;
};

}  // namespace qd::hardening
