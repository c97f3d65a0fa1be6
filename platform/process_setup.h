// SPDX-License-Identifier: MIT
// What the process sets up at its start, before a run opens anything: the
// standard streams and the signals that would end a run without a word.
// Everything a run needs of the process's own state is set here, in one
// place, and so is the signal set-up of a forked child that runs an
// interpreter.
#ifndef MARLOVEN_PLATFORM_PROCESS_SETUP_H_
#define MARLOVEN_PLATFORM_PROCESS_SETUP_H_

#include <signal.h>
#include <sys/types.h>

#include <string>

namespace marloven {

/// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so
/// that no file the run opens later gets a standard stream's number (and
/// the console text written into it). Returns false and fills *error when
/// that cannot be done.
bool OpenClosedStandardStreams(std::string* error);

/// Ignores SIGPIPE and SIGXFSZ, so that a console that went away or a file
/// size limit makes a write fail (EPIPE, EFBIG), which the run handles like
/// any failed write, instead of ending the process.
void IgnoreWriteSignals();

/// Gives SIGCHLD its default action when this process was started with it
/// ignored (or with SA_NOCLDWAIT): either makes the kernel reap a child at
/// once, so that the check could not wait for its own.
void ResetChildSignal();

/// The three above, and the handlers that remove temporary files when a
/// signal ends the process (platform/termination.h); the entry point calls
/// it before anything else. Returns false and fills *error when the streams
/// cannot be made valid.
bool SetUpProcess(std::string* error);

/// Blocks every signal that can be blocked, keeping the mask it replaces in
/// *previous. Around a fork: a signal that reached the child before
/// ResetSignalsInChild would run the parent's handlers in the child (one
/// that removes the parent's temporary files, say).
void BlockAllSignals(sigset_t* previous);

/// Sets the signal mask back to what BlockAllSignals kept.
void RestoreSignalMask(const sigset_t& previous);

/// In a forked child: gives every signal its default handling (keeping
/// what the parent ignores, but never its handlers, and not ignoring the
/// signals of a crash or SIGPIPE), so that a crash ends the child on its
/// signal, and unblocks all signals.
void ResetSignalsInChild();

/// In a forked child: has the kernel send SIGKILL to this process when its
/// parent ends, however it ends. Returns false when `parent` (the parent's
/// pid, taken before the fork) has already gone, which the request cannot
/// catch any more.
bool DieWithParent(pid_t parent);

}  // namespace marloven

#endif  // MARLOVEN_PLATFORM_PROCESS_SETUP_H_
