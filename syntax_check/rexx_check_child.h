// SPDX-License-Identifier: MIT
// Inside the platform layer: what the check's forked child runs once its
// streams, signals and folder are set up.
#ifndef MARLOVEN_SYNTAX_CHECK_REXX_CHECK_CHILD_H_
#define MARLOVEN_SYNTAX_CHECK_REXX_CHECK_CHILD_H_

#include <string>

#include "syntax_check/rexx_check_report.h"

namespace marloven {

/// Has the linked-in Regina tokenise `program` and reports the outcome
/// through `report`; with `text`, that is the program's text, which Regina
/// takes from memory, naming it `program`. Ends the process; never returns.
[[noreturn]] void RunReginaCheck(const char* program, const std::string* text,
                                 CheckReportWriter& report);

}  // namespace marloven

#endif  // MARLOVEN_SYNTAX_CHECK_REXX_CHECK_CHILD_H_
