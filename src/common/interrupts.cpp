/*
 * Blocks SIGINT and SIGTERM through the thread's signal mask, so that they stay pending until
 * sigtimedwait takes them or the old mask returns.
 */
#include "common/interrupts.hpp"

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <ctime>

namespace molsite {
namespace {

sigset_t interrupt_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

InterruptsHeldBack::InterruptsHeldBack() {
  sigset_t set = interrupt_signals();
  pthread_sigmask(SIG_BLOCK, &set, &saved_mask_);
}

InterruptsHeldBack::~InterruptsHeldBack() {
  // Putting back the saved mask, rather than unblocking both signals, keeps one blocked that was
  // blocked before.
  pthread_sigmask(SIG_SETMASK, &saved_mask_, nullptr);
}

int InterruptWatch::pending() {
  sigset_t set = interrupt_signals();
  const timespec no_wait{0, 0};
  for (;;) {
    int signal = sigtimedwait(&set, nullptr, &no_wait);
    if (signal > 0) return signal;
    if (errno != EINTR) return 0;  // EAGAIN: nothing arrived
  }
}

}  // namespace molsite
