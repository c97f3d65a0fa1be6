// SPDX-License-Identifier: MIT
// Reports the C-style operators "&&" and "!=", which REXX does not have.
#ifndef MARLOVEN_SOURCE_SUSS_CHECK_H_
#define MARLOVEN_SOURCE_SUSS_CHECK_H_

#include <string>
#include <string_view>

namespace marloven {

/// Looks for "&&" and "!=" in `text`, a line just written, line
/// `line_number` of its file. Returns 0 when neither occurs; otherwise
/// fills *report with the report to show (an error when `stops_run`, the
/// run stopping on them, else a warning) and returns kExitSussText.
int CheckSussText(bool stops_run, long line_number, std::string_view text, std::string* report);

}  // namespace marloven

#endif  // MARLOVEN_SOURCE_SUSS_CHECK_H_
