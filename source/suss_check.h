// SPDX-License-Identifier: MIT
// Reports the C-style operators "&&" and "!=", which REXX does not have.
#ifndef MARLOVEN_SOURCE_SUSS_CHECK_H_
#define MARLOVEN_SOURCE_SUSS_CHECK_H_

#include <string_view>

namespace marloven {

struct RunState;

/// Looks for "&&" and "!=" in `text`, a line just written. Returns 0 when
/// neither occurs; otherwise reports the line (as an error when the run
/// stops on them, else as a warning) and returns kExitSussText.
int CheckSussText(RunState& run, long line_number, std::string_view text);

}  // namespace marloven

#endif  // MARLOVEN_SOURCE_SUSS_CHECK_H_
