// SPDX-License-Identifier: MIT
// The date and time texts that stamp a run.
#ifndef MARLOVEN_DRIVER_BUILD_STAMPS_H_
#define MARLOVEN_DRIVER_BUILD_STAMPS_H_

#include <cstdint>
#include <string>

#include "defines/substitution.h"
#include "platform/clock.h"

namespace marloven {

/// Placeholders that stand when the clock cannot be read.
inline constexpr const char* kDatePlaceholder = "\\??";
inline constexpr const char* kTimePlaceholder = "??:???";
inline constexpr const char* kTimeVersionPlaceholder = "MMDDYY.HHMM";

/// "DD/MM/YY" with the year less 1900 (three digits from 2000 on).
std::string FormatDateText(const CivilTime& time);
/// "HH:MMa" or "HH:MMp" on a 12-hour clock where midnight shows as 00.
std::string FormatTimeText(const CivilTime& time);
/// "DDMMYY.HHMM" with the year less 1900 and a 24-hour clock.
std::string FormatTimeVersionText(const CivilTime& time);

/// Fills the three stamps of *texts from `seconds`, in UTC when `utc` (the
/// run's time comes from SOURCE_DATE_EPOCH) and in local time otherwise.
/// Leaves them as they are when the time cannot be broken down.
void MakeBuildStamps(BuiltinTexts* texts, int64_t seconds, bool utc);

/// The format of the BUILT AT and file times.
inline constexpr const char* kStampFormat = "%a %b %d %Y %I:%M:%S%p";

/// Parses a SOURCE_DATE_EPOCH value: all digits, at most 253402300799.
bool ParseSourceDateEpoch(const std::string& text, int64_t* seconds);

}  // namespace marloven

#endif  // MARLOVEN_DRIVER_BUILD_STAMPS_H_
