// SPDX-License-Identifier: MIT
#include "platform/process_setup.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/termination.h"

namespace marloven {

// Puts the process's standard descriptors and signal handling into a known state, at start-up and
// again around a fork. SetUpProcess runs the start-up steps in order and leaves the signals
// untouched when a stream cannot be opened. Around a fork, the mask saved by BlockAllSignals is
// for RestoreSignalMask, while the child drops inherited handlers and clears its mask instead.
bool OpenClosedStandardStreams(std::string* error) {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lower descriptors are open by now, so open() returns `fd` itself.
    // Not close-on-exec: a standard stream is meant to be inherited.
    int opened = open("/dev/null", O_RDWR | O_NOCTTY);
    if (opened < 0) {
      *error = std::string("Cannot open /dev/null for a closed standard stream (") +
               std::strerror(errno) + ")";
      return false;
    }
    if (opened != fd) {
      close(opened);
      *error = "Cannot open /dev/null for a closed standard stream";
      return false;
    }
  }
  return true;
}

void IgnoreWriteSignals() {
  struct sigaction ignore;
  std::memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

void ResetChildSignal() {
  struct sigaction current;
  if (sigaction(SIGCHLD, nullptr, &current) != 0) return;
  // sa_handler may share storage with sa_sigaction, so it is only meaningful when SA_SIGINFO is
  // off.
  const bool ignored = !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN;
  if (ignored || (current.sa_flags & SA_NOCLDWAIT)) RestoreDefaultAction(SIGCHLD);
}

bool SetUpProcess(std::string* error) {
  if (!OpenClosedStandardStreams(error)) return false;
  IgnoreWriteSignals();
  ResetChildSignal();
  InstallTerminationHandlers();
  return true;
}

void ResetSignalsInChild() {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig == SIGKILL || sig == SIGSTOP) continue;
    struct sigaction current;
    if (sigaction(sig, nullptr, &current) != 0) continue;
    bool fault = sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL ||
                 sig == SIGABRT || sig == SIGPIPE;
    bool ignored = !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN;
    // SIGXFSZ, ignored since IgnoreWriteSignals, stays ignored here, while SIGPIPE counts as a
    // fault and goes back to its default.
    if (ignored && !fault) continue;
    RestoreDefaultAction(sig);
  }
  // Unblocking comes last: a signal pending until now is delivered at once and must no longer find
  // a handler of the parent.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

void BlockAllSignals(sigset_t* previous) {
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, previous);
}

void RestoreSignalMask(const sigset_t& previous) { sigprocmask(SIG_SETMASK, &previous, nullptr); }

bool DieWithParent(pid_t parent) {
  // The request precedes the getppid check, so a parent ending between the two still triggers the
  // signal.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // A parent that ended before the request was made sent no signal.
  return getppid() == parent;
}

}  // namespace marloven
