// A console on the headless terminal with a named pipe as the printer, in a fresh
// temporary directory that is removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/console/console.h"
#include "platform/print/printer.h"
#include "platform/term/headless_terminal.h"
#include "support/printer_pipe.h"

namespace qd {

class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest() : dir_(makeDir()), pipe_(dir_ + "/printer.out"), printer(pipe_.path()), con(term, printer) {}
  ~ConsoleTest() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  static std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string printed() {
    printer.endJob();
    return pipe_.text();
  }
  std::string row(int r) { return con.screen.buffer().rowText(r); }
  std::string shownRow(int r) const { return term.shown().rowText(r); }

  HeadlessTerminal term;

 private:
  static std::string makeDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qdconXXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
    return tmpl;
  }
  std::string dir_;
  test::PrinterPipe pipe_;

 protected:
  Printer printer;
  Console con;
};

// A row's text without its trailing blanks.
inline std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace qd
