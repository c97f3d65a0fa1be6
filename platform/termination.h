// SPDX-License-Identifier: MIT
// What happens when a signal ends the process: the one place where the
// handlers of the terminating signals are set up. A handler removes the
// temporary files registered here, then ends the process by the same
// signal, as if no handler had been there.
#ifndef MARLOVEN_PLATFORM_TERMINATION_H_
#define MARLOVEN_PLATFORM_TERMINATION_H_

namespace marloven {

/// Installs the handler for every signal whose default action ends the
/// process (hang-up, interrupt, quit, termination, the alarms, the user and
/// real-time signals, the CPU limit, and the signals of a crash: SIGSEGV,
/// SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS...), except those this
/// process was started with ignored (as nohup does), which stay ignored.
void InstallTerminationHandlers();

/// Registers `path` as a file to remove should a signal end the process;
/// the text must stay unchanged until ForgetOnTermination. Returns the
/// slot to give that, or -1 when every slot is taken (the file is then not
/// removed); there are as many slots as a run has temporary files at once.
int RemoveOnTermination(const char* path);

/// Ends the registration `slot` made (-1: nothing).
void ForgetOnTermination(int slot);

/// Removes every file registered with RemoveOnTermination now, as a
/// signal would. Async-signal-safe.
void RemoveRegisteredFiles();

/// Gives signal `sig` its default action again, with no signal blocked
/// while a handler would run. Async-signal-safe.
void RestoreDefaultAction(int sig);

}  // namespace marloven

#endif  // MARLOVEN_PLATFORM_TERMINATION_H_
