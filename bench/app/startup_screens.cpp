// Benchmark: how long the program takes, run headlessly on a table, to show
//   menu     its main menu, ready for a key (start-up: the table opened, the
//            form library opened, the screen painted)
//   browser  the tag browser's first screen, after "Tag records to print"
//   pgdn     the browser's next screen after a PgDn
// and the process's peak resident memory at the end. Run it on a small and a
// huge table: the times and the memory must not depend on the table's size.
// The directory must already hold FORM.DBF (bench/run makes it with a first
// run) so that start-up is timed as a user meets it every day.
//
//   bench_startup_screens <menu|tags> <table.dbf> <work-dir>
// Prints one line: mode, table bytes, the times in ms, peak RSS in MB.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "platform/console/keys.h"
#include "platform/runtime/runtime.h"
#include "shell/quilldoc.h"

int main(int argc, char** argv) {
  using namespace qd::bench;
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <menu|tags> <table.dbf> <work-dir>\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1], table = argv[2], dir = argv[3];
  struct stat st {};
  if (::stat(table.c_str(), &st) != 0 || ::chdir(dir.c_str()) != 0) {
    std::perror(table.c_str());
    return 2;
  }

  TimingTerminal term;
  qd::Runtime rt(term, "/dev/null");
  if (mode == "tags") {
    term.script('T', "menu");
    term.script(qd::key::PgDn, "browser");
    term.script(qd::key::Esc, "pgdn");
    term.script('Q');
  } else {
    term.script('Q', "menu");
  }
  term.script(' ', "panel");  // the key that ends the program after Quit's panel
  term.start();
  std::string farewell;
  const int code = qd::runQuilldoc(rt, {table}, &farewell);
  const double rss = peakRssMb();

  const qd::ScreenBuffer* menu = term.screenAt("menu");
  if (code != 0 || !menu || !TimingTerminal::has(*menu, "DATAFILE     ->")) {
    std::fprintf(stderr, "the main menu did not come (exit %d) %s\n", code, farewell.c_str());
    return 1;
  }
  if (mode == "tags") {
    const qd::ScreenBuffer* first = term.screenAt("browser");
    const qd::ScreenBuffer* next = term.screenAt("pgdn");
    if (!first || !next || TimingTerminal::row(*first, 9) == TimingTerminal::row(*next, 9)) {
      std::fprintf(stderr, "the tag browser did not page\n");
      for (const char* label : {"browser", "pgdn"})
        if (const qd::ScreenBuffer* s = term.screenAt(label))
          for (int r = 0; r < qd::kRows; ++r) std::fprintf(stderr, "%s %2d|%s\n", label, r, s->rowText(r).c_str());
      return 1;
    }
    std::printf("tags %lld bytes: menu %.3f ms, browser %.3f ms, pgdn %.3f ms, peak RSS %.1f MB\n",
                static_cast<long long>(st.st_size), term.at("menu"), term.at("browser") - term.at("menu"),
                term.at("pgdn") - term.at("browser"), rss);
  } else {
    std::printf("menu %lld bytes: menu %.3f ms, peak RSS %.1f MB\n", static_cast<long long>(st.st_size),
                term.at("menu"), rss);
  }
  return 0;
}
