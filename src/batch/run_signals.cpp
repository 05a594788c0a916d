// What a signal does to a batch command (see run_signals.h). A handler can
// reach only process-wide state: the few atomics below, and the registry of
// temporaries being written (platform/files/atomic_file.h).
#include "batch/run_signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "platform/files/atomic_file.h"

namespace qd::batch {
namespace {

constexpr int kEnding[] = {SIGINT, SIGTERM, SIGHUP};
constexpr unsigned kGraceSeconds = 2;

std::atomic<int> noted{0};             // the signal that came, 0 for none
std::atomic<bool> cooperative{false};  // a first signal only noted
std::atomic<bool> done{false};
struct sigaction previous[3];
struct sigaction previousAlarm;

// Ends the program by the signal `sig`: its temporaries removed, the
// default action restored and the signal raised again, so the parent sees
// the process killed by it.
[[noreturn]] void endBy(int sig) noexcept {
  removeTemporariesInProgress();
  ::signal(sig, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(sig);
  ::_exit(128 + sig);
}

bool workInPlace() noexcept { return done.load() || filesCommittedNoneInProgress(); }

void onSignal(int sig) {
  if (workInPlace()) return;
  if (sig == SIGALRM) {  // the grace after a noted signal is over
    if (const int first = noted.load(); first != 0) endBy(first);
    return;
  }
  if (cooperative.load() && noted.load() == 0) {
    noted.store(sig);
    ::alarm(kGraceSeconds);
    return;
  }
  endBy(noted.load() != 0 ? noted.load() : sig);
}

}  // namespace

RunSignals::RunSignals() noexcept {
  noted.store(0);
  cooperative.store(false);
  done.store(false);
  struct sigaction mine {};
  mine.sa_handler = onSignal;
  sigemptyset(&mine.sa_mask);
  for (const int s : kEnding) sigaddset(&mine.sa_mask, s);
  sigaddset(&mine.sa_mask, SIGALRM);
  mine.sa_flags = 0;  // no SA_RESTART: a blocked call sees the signal
  for (int i = 0; i < 3; ++i) {
    ::sigaction(kEnding[i], nullptr, &previous[i]);
    // A signal ignored by whoever started us (nohup, a job in the
    // background of a script) stays ignored.
    if (previous[i].sa_handler != SIG_IGN) ::sigaction(kEnding[i], &mine, nullptr);
  }
  ::sigaction(SIGALRM, &mine, &previousAlarm);
}

RunSignals::~RunSignals() {
  ::alarm(0);
  const int sig = noted.load();
  if (sig != 0 && !workInPlace()) endBy(sig);
  for (int i = 0; i < 3; ++i) ::sigaction(kEnding[i], &previous[i], nullptr);
  ::sigaction(SIGALRM, &previousAlarm, nullptr);
}

void RunSignals::stopBetweenLetters() noexcept { cooperative.store(true); }

bool RunSignals::interrupted() const noexcept { return noted.load() != 0; }

void RunSignals::workDone() noexcept { done.store(true); }

}  // namespace qd::batch
