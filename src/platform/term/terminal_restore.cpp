// Signal handlers that restore the terminal. A signal handler receives no
// context, so the one armed TerminalRestore is reached through a pointer of
// this file, and the previous handlers are kept beside it: the only state of
// the backend that is not in an object.
#include "platform/term/terminal_restore.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace qd::term {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Terminal signals are only caught where nobody chose to ignore them.
constexpr bool mayBeIgnored(int sig) { return sig == SIGTERM || sig == SIGHUP || sig == SIGINT || sig == SIGQUIT; }

std::atomic<const TerminalRestore*> armed{nullptr};
struct sigaction previous[NSIG];
bool hooked[NSIG];
bool atexitRegistered = false;

void restoreArmed() noexcept {
  if (const TerminalRestore* r = armed.exchange(nullptr)) r->restoreNow();
}

void onSignal(int sig, siginfo_t* info, void* context) {
  restoreArmed();
  // Hand the signal on: to the handler that was there before, or to the
  // default action, so the process ends as that signal says (a core dump for
  // a crash, the exit status of the signal otherwise).
  const struct sigaction& prev = previous[sig];
  sigaction(sig, &prev, nullptr);
  if ((prev.sa_flags & SA_SIGINFO) && prev.sa_sigaction) {
    prev.sa_sigaction(sig, info, context);
    return;
  }
  if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN) {
    prev.sa_handler(sig);
    return;
  }
  signal(sig, SIG_DFL);
  raise(sig);  // delivered when the handler returns
}

}  // namespace

TerminalRestore::TerminalRestore(int modesFd, const termios* saved, int outFd)
    : modesFd_(modesFd), haveModes_(saved != nullptr), outFd_(outFd) {
  if (saved) modes_ = *saved;
}

TerminalRestore::~TerminalRestore() {
  disarm();
  if (!installed_) return;
  for (int sig : kSignals) {
    if (hooked[sig]) sigaction(sig, &previous[sig], nullptr);
    hooked[sig] = false;
  }
}

void TerminalRestore::install() {
  for (int sig : kSignals) {
    struct sigaction current {};
    sigaction(sig, nullptr, &current);
    if (mayBeIgnored(sig) && !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) continue;
    if (!hooked[sig]) previous[sig] = current;
    struct sigaction mine {};
    mine.sa_sigaction = onSignal;
    mine.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&mine.sa_mask);
    sigaction(sig, &mine, nullptr);
    hooked[sig] = true;
  }
  installed_ = true;
  if (!atexitRegistered) {
    std::atexit(restoreArmed);
    atexitRegistered = true;
  }
}

void TerminalRestore::arm(std::string resetBytes) {
  disarm();
  resetBytes_ = std::move(resetBytes);
  armed.store(this);
}

void TerminalRestore::disarm() noexcept {
  const TerminalRestore* self = this;
  armed.compare_exchange_strong(self, nullptr);
}

void TerminalRestore::restoreNow() const noexcept {
  if (haveModes_) tcsetattr(modesFd_, TCSANOW, &modes_);
  const char* p = resetBytes_.data();
  std::size_t left = resetBytes_.size();
  while (left > 0) {
    ssize_t n = write(outFd_, p, left);
    if (n <= 0) break;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace qd::term
