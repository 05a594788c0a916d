// Headless test helpers for the screens of the application layers: a fresh
// temporary working directory per test, a headless terminal that keeps the
// screen as it was shown each time a key was taken, and small builders of
// fixture tables. Header-only: it needs the runtime layers.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/console/keys.h"
#include "platform/runtime/runtime.h"
#include "platform/table/work_areas.h"
#include "platform/term/headless_terminal.h"
#include "platform/value/text.h"
#include "support/scratch_dir.h"

namespace qd::test {

// A scratch directory that is the working directory while it lives.
class TempWorkDir : public ScratchDir {
 public:
  TempWorkDir() : old_(std::filesystem::current_path()) { std::filesystem::current_path(path()); }
  ~TempWorkDir() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
  }

 private:
  std::filesystem::path old_;
};

// Keeps, for every key taken from the script, the screen shown at that
// moment: screens()[i] is what the user saw when key i (0-based, in feed
// order) was read.
//
// It types like a person rather than like a full type-ahead buffer: the
// first poll for a key after each key finds none, so screens that draw and
// run their idle work only while no key is waiting do so before every key.
class RecordingTerminal : public HeadlessTerminal {
 public:
  std::optional<int> readKey(int timeoutMs) override {
    if (timeoutMs == 0 && !paused_) {
      paused_ = true;
      return std::nullopt;
    }
    if (pending() > 0) {
      screens_.push_back(shown());
      paused_ = false;
    }
    return HeadlessTerminal::readKey(timeoutMs);
  }
  const std::vector<ScreenBuffer>& screens() const noexcept { return screens_; }
  std::size_t keysTaken() const noexcept { return screens_.size(); }

  // The CP437 bytes of len cells from (row, col) of a screen.
  static std::string cells(const ScreenBuffer& s, int row, int col, int len) {
    std::string out;
    for (int c = col; c < col + len && c < kCols; ++c) out.push_back(static_cast<char>(s.ch(row, c)));
    return out;
  }
  static bool screenHas(const ScreenBuffer& s, std::string_view cp437) {
    for (int r = 0; r < kRows; ++r)
      if (cells(s, r, 0, kCols).find(cp437) != std::string::npos) return true;
    return false;
  }
  // True when any screen shown while waiting for a key held the text.
  bool sawText(std::string_view cp437) const {
    for (const ScreenBuffer& s : screens_)
      if (screenHas(s, cp437)) return true;
    return false;
  }

 private:
  std::vector<ScreenBuffer> screens_;
  bool paused_ = false;
};

// A test's runtime on the recording terminal, printing into the temp dir.
struct HeadlessRun {
  TempWorkDir dir;
  RecordingTerminal term;
  Runtime rt{term, dir.path() + "/printer"};
};

inline FieldInfo charField(std::string name, int len) { return FieldInfo{std::move(name), 'C', len, 0, 0}; }
inline FieldInfo numField(std::string name, int len, int dec) { return FieldInfo{std::move(name), 'N', len, dec, 0}; }
inline FieldInfo dateField(std::string name) { return FieldInfo{std::move(name), 'D', 8, 0, 0}; }
inline FieldInfo logicField(std::string name) { return FieldInfo{std::move(name), 'L', 1, 0, 0}; }
inline FieldInfo memoField(std::string name) { return FieldInfo{std::move(name), 'M', 10, 0, 0}; }

// Creates a table and appends the rows (values in field order; a shorter
// row leaves the remaining fields blank).
inline void createTable(const std::string& path, const std::vector<FieldInfo>& fields,
                        const std::vector<std::vector<Value>>& rows) {
  Table::create(path, fields);
  std::unique_ptr<Table> t = Table::open(path, OpenMode::ReadWrite);
  for (const auto& row : rows) {
    std::vector<std::pair<int, Value>> values;
    for (std::size_t i = 0; i < row.size(); ++i) values.emplace_back(static_cast<int>(i), row[i]);
    t->append(values);
  }
}

// Key scripts.
inline std::vector<int> keysOf(std::string_view text) {
  std::vector<int> k;
  for (const unsigned char c : textBytes(text)) k.push_back(c);
  return k;
}
inline void feedAll(HeadlessTerminal& term, const std::vector<int>& keys) {
  for (int k : keys) term.feed(k);
}

}  // namespace qd::test
