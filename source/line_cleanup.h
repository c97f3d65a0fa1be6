// SPDX-License-Identifier: MIT
// In-place clean-up of a source line: cutting remarks, trimming, and
// removing comments that open and close on the line.
#ifndef MARLOVEN_SOURCE_LINE_CLEANUP_H_
#define MARLOVEN_SOURCE_LINE_CLEANUP_H_

#include <string>
#include <string_view>

namespace marloven {

/// The remark marker: the rest of a line after it is ignored.
inline constexpr std::string_view kRemarkMarker = ";;";

/// Ends *text at the first occurrence of `marker` (when it is not empty),
/// then removes trailing white space.
void CutAndTrimRight(std::string* text, std::string_view marker);

/// Removes every "/* ... */" comment that opens and closes within *text,
/// leftmost first; when anything was removed, cuts and trims the result at
/// ";;" again. Returns true when anything was removed.
bool RemoveInlineComments(std::string* text);

}  // namespace marloven

#endif  // MARLOVEN_SOURCE_LINE_CLEANUP_H_
