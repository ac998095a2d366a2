// Interrupts of a run (Ctrl+C, or a polite request to stop). While a watch lives, SIGINT and
// SIGTERM do not kill the process at once: they wait until the run asks, between two files, and
// the run then ends cleanly, with every file either in its old or its complete new version.
#pragma once

#include <signal.h>

namespace molsite {

/// Holds back SIGINT and SIGTERM in this thread while it lives; threads started meanwhile keep
/// them held back for good, so that they never take an interrupt meant for the run's watch.
class InterruptsHeldBack {
 public:
  InterruptsHeldBack();
  ~InterruptsHeldBack();
  InterruptsHeldBack(const InterruptsHeldBack&) = delete;
  InterruptsHeldBack& operator=(const InterruptsHeldBack&) = delete;

 private:
  sigset_t saved_mask_;  // the signal mask before
};

class InterruptWatch {
 public:
  /// Holds back SIGINT and SIGTERM in this thread and in the threads it starts from now on; when
  /// the watch goes, lets them through again (one that arrived meanwhile then takes its usual
  /// effect).
  InterruptWatch() = default;

  /// The signal that arrived since the last call (SIGINT or SIGTERM), taken, or 0.
  int pending();

 private:
  InterruptsHeldBack held_back_;
};

/// The exit status of a run ended by `signal`: 128 + its number (130 for SIGINT, 143 for
/// SIGTERM), as shells report it.
inline int interrupted_exit_status(int signal) {
  return 128 + signal;
}

}  // namespace molsite
