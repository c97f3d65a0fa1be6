// SPDX-License-Identifier: MIT
#include "platform/termination.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace marloven {
namespace {

// The output's temporary file and the dependency file's; one spare.
constexpr int kSlots = 3;
std::atomic<const char*> g_remove[kSlots];

constexpr int kTerminatingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGALRM,
                                       SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU};

}  // namespace

void RestoreDefaultAction(int sig) {
  struct sigaction plain;
  std::memset(&plain, 0, sizeof plain);
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(sig, &plain, nullptr);
}

namespace {

extern "C" void OnTerminatingSignal(int sig) {
  // Only async-signal-safe calls from here on.
  for (std::atomic<const char*>& slot : g_remove) {
    if (const char* path = slot.load()) unlink(path);
  }
  RestoreDefaultAction(sig);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, sig);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(sig);
}

}  // namespace

void InstallTerminationHandlers() {
  for (int sig : kTerminatingSignals) {
    struct sigaction current;
    if (sigaction(sig, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction handler;
    std::memset(&handler, 0, sizeof handler);
    handler.sa_handler = OnTerminatingSignal;
    sigemptyset(&handler.sa_mask);
    // Each handler runs with every terminating signal blocked, so that a
    // second signal cannot cut the clean-up short.
    for (int other : kTerminatingSignals) sigaddset(&handler.sa_mask, other);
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
