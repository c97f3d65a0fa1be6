// SPDX-License-Identifier: MIT
#include "platform/termination.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace marloven {
namespace {

// A run has at most three temporary files at once: the output's, the
// dependency file's and the line map's.
constexpr int kSlots = 3;
std::atomic<const char*> g_remove[kSlots];

// Every signal whose default action ends the process, but SIGKILL, which
// no handler sees, and SIGPIPE and SIGXFSZ, which a run ignores (see
// platform/process_setup.h); the real-time signals are added at run time.
constexpr int kTerminatingSignals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU,
    SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT, SIGTRAP, SIGSYS,  SIGPWR,    SIGSTKFLT, SIGIO};

// The set of kTerminatingSignals and the real-time signals.
sigset_t TerminatingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kTerminatingSignals) sigaddset(&set, sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
  return set;
}

}  // namespace

void RestoreDefaultAction(int sig) {
  struct sigaction plain;
  std::memset(&plain, 0, sizeof plain);
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(sig, &plain, nullptr);
}

void RemoveRegisteredFiles() {
  for (std::atomic<const char*>& slot : g_remove) {
    if (const char* path = slot.load()) unlink(path);
  }
}

namespace {

extern "C" void OnTerminatingSignal(int sig) {
  // Only async-signal-safe calls from here on.
  RemoveRegisteredFiles();
  RestoreDefaultAction(sig);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, sig);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(sig);
}

}  // namespace

void InstallTerminationHandlers() {
  const sigset_t terminating = TerminatingSignals();
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sigismember(&terminating, sig) != 1) continue;
    struct sigaction current;
    if (sigaction(sig, nullptr, &current) != 0) continue;
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) continue;
    struct sigaction handler;
    std::memset(&handler, 0, sizeof handler);
    handler.sa_handler = OnTerminatingSignal;
    // Each handler runs with every terminating signal blocked, so that a
    // second signal cannot cut the clean-up short.
    handler.sa_mask = terminating;
    sigaction(sig, &handler, nullptr);
  }
}

int RemoveOnTermination(const char* path) {
  for (int slot = 0; slot < kSlots; ++slot) {
    const char* empty = nullptr;
    if (g_remove[slot].compare_exchange_strong(empty, path)) return slot;
  }
  return -1;
}

void ForgetOnTermination(int slot) {
  if (slot >= 0 && slot < kSlots) g_remove[slot].store(nullptr);
}

}  // namespace marloven
