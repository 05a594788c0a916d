// quilldoc: the program's entry. A first word naming a batch command (print,
// count, forms, queries) runs that command without a screen. Otherwise
// options are answered before the full-screen display starts; the run
// itself is runQuilldoc. The
// terminal is put back as it was on every way out, and what the program must
// still say (the usage line, the error that ended it) is printed after that.
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "batch/batch.h"
#include "parts/screen_part.h"
#include "platform/core/part_loader.h"
#include "platform/core/terminal_charset.h"
#include "platform/core/usable_cpus.h"
#include "platform/core/wall_clock.h"
#include "platform/runtime/runtime.h"
#include "shell/quilldoc.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // A file size limit (ulimit -f) must not kill the program in the middle
  // of a write, losing the letter, leaving a temporary or the terminal raw:
  // the write fails with EFBIG instead and is reported like a full disk.
  std::signal(SIGXFSZ, SIG_IGN);

  // QUILLDOC_TEST_NOW (seconds since 1970) holds the date of the run, so that
  // a test comparing letters sees one date even when its run crosses midnight.
  std::optional<qd::HeldWallClock> testDate;
  if (const char* at = std::getenv("QUILLDOC_TEST_NOW")) {
    char* end = nullptr;
    const long long seconds = std::strtoll(at, &end, 10);
    if (*at != '\0' && *end == '\0') testDate.emplace(static_cast<std::time_t>(seconds));
  }

  // quilldoc print|count|forms|queries ...: a batch command, no screen.
  if (!args.empty() && qd::batch::isCommand(args.front())) {
    std::setlocale(LC_CTYPE, "");  // the terminal's character set, for messages
    return qd::batch::runCommand(args, std::cout, std::cerr, qd::batch::standardTerminals());
  }

  const qd::CommandLine cl = qd::parseCommandLine(args);
  if (cl.action == qd::CommandLine::Action::Help || cl.action == qd::CommandLine::Action::Version) {
    if (cl.action == qd::CommandLine::Action::Help)
      std::cout << qd::helpText() << "\nCommands for scripts and cron ('quilldoc COMMAND --help' tells more):\n"
                << qd::batch::commandsSummary();
    else std::cout << qd::versionText();
    // A full disk or a closed pipe is a failure, not a help shown.
    if (!std::cout.flush()) {
      std::cerr << "quilldoc: standard output: write error\n";
      return 1;
    }
    return 0;
  }
  if (cl.action == qd::CommandLine::Action::BadOption) {
    std::cerr << "quilldoc: unknown option " << qd::printableText(cl.badOption, qd::localeCharset())
              << "\nTry 'quilldoc --help' for more information.\n";
    return qd::kExitUsage;
  }

  // The threads of a count on the screen (the query builder's Count, the
  // print run's selection): QUILLDOC_THREADS, else one per usable CPU.
  int threads = 0;
  if (const char* env = std::getenv("QUILLDOC_THREADS")) {
    const auto n = qd::parseThreadCount(env);
    if (!n) {
      std::cerr << "quilldoc: QUILLDOC_THREADS '" << qd::printableText(env, qd::localeCharset())
                << "': give a number from 1 to " << qd::kMaxThreads << '\n';
      return qd::kExitUsage;
    }
    threads = *n;
  }

  std::string farewell;
  int code = 0;
  try {
    // The terminal backend (and ncursesw with it) is loaded only now.
    const auto openScreen = reinterpret_cast<decltype(&quilldoc_open_screen)>(
        qd::loadPartSymbol(qd::kScreenPartFile, qd::kScreenPartEntry));
    std::unique_ptr<qd::Terminal> term(openScreen());
    qd::Runtime rt(*term);
    rt.expr.countThreads = threads;
    code = qd::runQuilldoc(rt, cl.args, &farewell);
  } catch (const std::exception& e) {  // no usable terminal, out of memory
    std::cerr << "quilldoc: " << qd::printableText(e.what(), qd::localeCharset()) << '\n';
    return 1;
  }
  // The terminal is restored by now (term went out of scope above).
  // Text from files (a field name) may hold control bytes: shown as escapes.
  if (!farewell.empty()) std::cerr << qd::printableText(farewell, qd::localeCharset()) << '\n';
  return code;
}
