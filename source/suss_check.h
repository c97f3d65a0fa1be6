// SPDX-License-Identifier: MIT
// Reports the C-style operators "&&" and "!=", which REXX does not have.
#ifndef MARLOVEN_SOURCE_SUSS_CHECK_H_
#define MARLOVEN_SOURCE_SUSS_CHECK_H_

#include <string_view>

namespace marloven {

class Console;

/// Looks for "&&" and "!=" in `text`, a line just written. Returns 0 when
/// neither occurs; otherwise reports the line on `console` (as an error
/// when `stops_run`, the run stopping on them, else as a warning) and
/// returns kExitSussText.
int CheckSussText(Console& console, bool stops_run, long line_number, std::string_view text);

}  // namespace marloven

#endif  // MARLOVEN_SOURCE_SUSS_CHECK_H_
