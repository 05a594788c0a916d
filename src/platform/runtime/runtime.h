// The one runtime object: everything the xBase platform kept globally (work
// areas, memory variables, expression engine, printer, the console's roles,
// the windows open on the screen). Created once in main with the terminal
// backend, in tests with the headless one, and passed by reference.
#pragma once

#include "platform/console/console.h"
#include "platform/expr/expr_engine.h"
#include "platform/memvar/memvars.h"
#include "platform/print/printer.h"
#include "platform/runtime/window_stack.h"
#include "platform/table/work_areas.h"

namespace qd {

class Runtime {
 public:
  explicit Runtime(Terminal& term) : printer(), console(term, printer), expr(areas, vars) {}
  Runtime(Terminal& term, std::string printerDestination)
      : printer(std::move(printerDestination)), console(term, printer), expr(areas, vars) {}
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  WorkAreas areas;
  MemVars vars;
  Printer printer;
  Console console;
  // The console's roles, each by itself.
  Settings& settings = console.settings;
  Screen& screen = console.screen;
  Keyboard& keyboard = console.keyboard;
  LineOutput& output = console.output;
  ErrorPolicy& errorPolicy = console.errorPolicy;
  ExprEngine expr;
  WindowStack windows;

  // The run's text is the data table's from now on: the screen shows its
  // characters, typing gives its bytes, UPPER and LOWER follow it.
  void useTextCodePageOf(const Table& data) {
    const std::optional<CodePage> page = CodePage::load(data.textCodePage());
    const CodePage& cp = page ? *page : CodePage::cp437();
    screen.setTextCodePage(cp);
    expr.setTextCodePage(cp);
  }
};

}  // namespace qd
