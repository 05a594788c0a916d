// SIGINT, SIGTERM and SIGHUP during a batch command. A signal ends the
// command as it would have (the status a shell shows is 128 + N), but first
// the temporary of a file being written is removed, so nothing half-made is
// left. A command whose work is done and whose file is in place when the
// signal comes ends as it would have without it (status 0).
//
// A run printing to a printer stops between two letters instead, so that
// its job is cancelled rather than half printed: the first signal is only
// noted, and the run asks for it (interrupted()). A run that does not get
// there within two seconds (a write blocked by a printer or a pipe that takes
// nothing) is ended by the signal all the same, as is one given a second
// signal: nothing holds a signal off for long.
#pragma once

namespace qd::batch {

class RunSignals {
 public:
  RunSignals() noexcept;
  // Gives back the signals' earlier handling; a signal noted and not yet
  // acted on now ends the program, unless the work was done.
  ~RunSignals();
  RunSignals(const RunSignals&) = delete;
  RunSignals& operator=(const RunSignals&) = delete;

  // From now on a first signal is only noted, for interrupted().
  void stopBetweenLetters() noexcept;
  // True when a signal has come; the run gives up (throws) and cleans up.
  bool interrupted() const noexcept;
  // The command's work is done: a signal from now on changes nothing.
  void workDone() noexcept;
};

}  // namespace qd::batch
