// SPDX-License-Identifier: MIT
// The last step of a run: the REXX interpreter checks the finished output.
#ifndef MARLOVEN_DRIVER_SYNTAX_CHECK_H_
#define MARLOVEN_DRIVER_SYNTAX_CHECK_H_

#include <string_view>

namespace marloven {

struct RunState;

/// Has the interpreter tokenise the closed output file. Returns 0 and
/// prints nothing when it is accepted; otherwise reports the failure, the
/// interpreter's own text and the source line of the faulty output line,
/// and returns kExitCheckFailed.
int RunSyntaxCheck(RunState& run);

/// The output line number an interpreter message names ("..., line N:"),
/// or 0 when it names none.
long FindReportedLine(std::string_view messages);

}  // namespace marloven

#endif  // MARLOVEN_DRIVER_SYNTAX_CHECK_H_
