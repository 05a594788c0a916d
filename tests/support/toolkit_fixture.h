// Test fixture for the video primitives and the toolkit: a Runtime on the
// headless terminal, run in a fresh temporary directory that is the current
// directory for the test (COLORS.MEM, tables and file searches land there),
// with a file path as the printer. Header-only, as it needs the runtime layer.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/console/screen_buffer.h"
#include "platform/runtime/runtime.h"
#include "platform/term/headless_terminal.h"
#include "support/printer_pipe.h"

namespace qd::testing {

// A headless terminal that can run a step of the test when a given key is
// about to be read (to change the world in the middle of a dialog).
class ScriptedTerminal : public HeadlessTerminal {
 public:
  // Calls fn just before the n-th scripted key (1 upwards) is handed out.
  void onKey(int n, std::function<void()> fn) { hook_ = {n, std::move(fn)}; }
  std::optional<int> readKey(int timeoutMs) override {
    if (pending() > 0 && ++delivered_ == hook_.first && hook_.second) hook_.second();
    return HeadlessTerminal::readKey(timeoutMs);
  }

 private:
  int delivered_ = 0;
  std::pair<int, std::function<void()>> hook_{0, {}};
};

class ToolkitFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    oldCwd_ = std::filesystem::current_path();
    char tmpl[] = "/tmp/qd_toolkit_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::filesystem::current_path(dir_);
    printer_ = std::make_unique<test::PrinterPipe>((dir_ / "printer.out").string());
    rt_ = std::make_unique<Runtime>(term, printer_->path());
  }
  void TearDown() override {
    rt_.reset();
    printer_.reset();
    std::filesystem::current_path(oldCwd_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  Runtime& rt() { return *rt_; }
  ScreenBuffer& screen() { return rt_->screen.buffer(); }
  const std::filesystem::path& dir() const { return dir_; }

  // The whole screen as bytes, to compare before and after.
  std::string snapshot() { return screen().save(0, 0, kRows - 1, kCols - 1); }

  // Fills the screen with a pattern of distinct characters and attributes so
  // that any cell not put back shows.
  void paintPattern() {
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kCols; ++c) {
        screen().set(r, c, static_cast<std::uint8_t>('A' + (r * 7 + c) % 26),
                     static_cast<std::uint8_t>(1 + (r + c) % 14));
      }
    }
  }

  // The text of `len` cells from (row, col) of a buffer, as CP437 bytes.
  static std::string cells(const ScreenBuffer& s, int row, int col, int len) {
    std::string out;
    for (int i = 0; i < len; ++i) out.push_back(static_cast<char>(s.ch(row, col + i)));
    return out;
  }

  ScriptedTerminal term;

 private:
  std::filesystem::path oldCwd_;
  std::filesystem::path dir_;
  std::unique_ptr<test::PrinterPipe> printer_;  // the printer: a pipe read by the test
  std::unique_ptr<Runtime> rt_;
};

}  // namespace qd::testing
