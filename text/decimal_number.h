// SPDX-License-Identifier: MIT
// Line numbers and error numbers read back from text the tool or an
// interpreter wrote: a line map, an interpreter's report.
#ifndef MARLOVEN_TEXT_DECIMAL_NUMBER_H_
#define MARLOVEN_TEXT_DECIMAL_NUMBER_H_

#include <cstdint>
#include <string_view>

namespace marloven {

/// The largest number TakeDecimal reads: twelve digits, more lines than
/// any file holds.
inline constexpr int64_t kMaxDecimal = 999999999999;

/// Reads the decimal digits at the start of *text into *number and moves
/// *text past them. False, with both left as they were, when there is no
/// digit or the number is larger than kMaxDecimal (leading zeros count
/// for nothing).
bool TakeDecimal(std::string_view* text, int64_t* number);

}  // namespace marloven

#endif  // MARLOVEN_TEXT_DECIMAL_NUMBER_H_
