// SPDX-License-Identifier: MIT
// The last step of a run: the REXX interpreter checks the finished output.
#ifndef MARLOVEN_DRIVER_SYNTAX_CHECK_H_
#define MARLOVEN_DRIVER_SYNTAX_CHECK_H_

#include <string_view>

namespace marloven {

struct RexxCheckRequest;
struct RunState;

/// Seconds the check may take when MARLOVEN_CHECK_TIMEOUT is not set.
inline constexpr int kDefaultCheckTimeout = 300;
/// The longest time limit MARLOVEN_CHECK_TIMEOUT may set: a day.
inline constexpr int kLongestCheckTimeout = 86400;

/// Reads a MARLOVEN_REXX value into the interpreter and library of
/// *request: empty or "regina" (in any letter case) is Regina; "oorexx" is
/// ooRexx with its usual library; a path whose name ends in ".so" or in
/// ".so." and a version (digits and dots) is ooRexx with that library.
/// Returns false, leaving *request alone, for anything else.
bool ParseRexxSetting(std::string_view value, RexxCheckRequest* request);

/// Reads a MARLOVEN_CHECK_TIMEOUT value: empty is kDefaultCheckTimeout,
/// else seconds from 0 (no limit) to kLongestCheckTimeout, in digits only.
/// Returns false for anything else.
bool ParseCheckTimeout(std::string_view value, int* seconds);

/// Has the interpreter chosen in run.check tokenise the closed output file.
/// Returns 0 and prints nothing when it is accepted; otherwise reports the
/// failure, the interpreter's own text and the source line of the faulty
/// output line, and returns kExitCheckFailed. An interpreter that cannot
/// be started, or a check that passes its time limit, is reported with its
/// own message, with kExitCheckFailed too.
int RunSyntaxCheck(RunState& run);

}  // namespace marloven

#endif  // MARLOVEN_DRIVER_SYNTAX_CHECK_H_
