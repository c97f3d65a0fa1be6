// SPDX-License-Identifier: MIT
// The last step of a run: the REXX interpreter checks the finished output.
#ifndef MARLOVEN_DRIVER_SYNTAX_CHECK_H_
#define MARLOVEN_DRIVER_SYNTAX_CHECK_H_

namespace marloven {

struct RunState;

/// Has the interpreter tokenise the closed output file. Returns 0 and
/// prints nothing when it is accepted; otherwise reports the failure, the
/// interpreter's own text and the source line of the faulty output line,
/// and returns kExitCheckFailed.
int RunSyntaxCheck(RunState& run);

}  // namespace marloven

#endif  // MARLOVEN_DRIVER_SYNTAX_CHECK_H_
