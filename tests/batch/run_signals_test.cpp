// What SIGINT, SIGTERM and SIGHUP do to a batch command, each case in a
// child process of its own: the temporary removed and the signal's end,
// nothing changed once the work is in place, a run stopping between letters
// and one that does not get there within the grace.
#include "batch/run_signals.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "platform/files/atomic_file.h"
#include "support/scratch_dir.h"

namespace qd::batch {
namespace {

using test::ScratchDir;
namespace fs = std::filesystem;

// The child's end: its exit status, or 128 + the signal that killed it.
int inChild(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

TEST(RunSignals, ASignalRemovesTheTemporaryAndEndsTheRunByItself) {
  ScratchDir d;
  d.put("OUT.PRN", "old");
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    const int end = inChild([&] {
      RunSignals signals;
      AtomicFile out(d / "OUT.PRN");
      out.write("half a run");
      ::raise(sig);
      return 0;  // never reached
    });
    EXPECT_EQ(end, 128 + sig);
    EXPECT_EQ(fs::directory_iterator(d.path())->path().filename(), "OUT.PRN");
    EXPECT_EQ(std::distance(fs::directory_iterator(d.path()), fs::directory_iterator()), 1) << "no temporary left";
  }
}

TEST(RunSignals, ASignalAfterTheFileIsInPlaceChangesNothing) {
  ScratchDir d;
  const int end = inChild([&] {
    RunSignals signals;
    AtomicFile out(d / "OUT.PRN");
    out.write("the letters");
    out.commit();
    ::raise(SIGTERM);  // before the run has said it is done
    signals.workDone();
    ::raise(SIGINT);
    return 0;
  });
  EXPECT_EQ(end, 0);
  EXPECT_TRUE(fs::exists(d / "OUT.PRN"));
  // Done without a file (standard output, a printer): the same.
  EXPECT_EQ(inChild([] {
              RunSignals signals;
              signals.workDone();
              ::raise(SIGTERM);
              return 0;
            }),
            0);
}

TEST(RunSignals, APrinterRunStopsBetweenLettersOrIsEndedAfterTheGrace) {
  // The run sees the signal, cleans up, and then ends by it.
  EXPECT_EQ(inChild([] {
              RunSignals signals;
              signals.stopBetweenLetters();
              ::raise(SIGINT);
              if (!signals.interrupted()) return 1;
              return 2;  // the destructor ends the run by the signal instead
            }),
            128 + SIGINT);
  // A run that never gets back to ask (a write blocked on a printer that
  // takes nothing) is ended all the same.
  EXPECT_EQ(inChild([] {
              RunSignals signals;
              signals.stopBetweenLetters();
              ::raise(SIGTERM);
              for (int i = 0; i < 100; ++i) ::sleep(1);  // "blocked"
              return 3;
            }),
            128 + SIGTERM);
  // A second signal ends it at once.
  EXPECT_EQ(inChild([] {
              RunSignals signals;
              signals.stopBetweenLetters();
              ::raise(SIGINT);
              ::raise(SIGINT);
              return 4;
            }),
            128 + SIGINT);
}

TEST(RunSignals, ASignalIgnoredByTheCallerStaysIgnored) {
  EXPECT_EQ(inChild([] {
              ::signal(SIGHUP, SIG_IGN);  // nohup
              RunSignals signals;
              ::raise(SIGHUP);
              return 0;
            }),
            0);
}

}  // namespace
}  // namespace qd::batch
