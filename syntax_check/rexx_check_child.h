// SPDX-License-Identifier: MIT
// Inside the platform layer: what the check's forked child runs once its
// streams, signals and folder are set up.
#ifndef MARLOVEN_SYNTAX_CHECK_REXX_CHECK_CHILD_H_
#define MARLOVEN_SYNTAX_CHECK_REXX_CHECK_CHILD_H_

#include "syntax_check/rexx_check_report.h"

namespace marloven {

/// Has the linked-in Regina tokenise `program` and reports the outcome
/// through `report`; with `program_fd` not -1, Regina reads the program's
/// text from that descriptor, naming it `program`. Ends the process; never
/// returns.
[[noreturn]] void RunReginaCheck(const char* program, int program_fd, CheckReportWriter& report);

}  // namespace marloven

#endif  // MARLOVEN_SYNTAX_CHECK_REXX_CHECK_CHILD_H_
