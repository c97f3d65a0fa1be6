// SPDX-License-Identifier: MIT
// The clock: current time, broken-down time and time formatting.
#ifndef MARLOVEN_PLATFORM_CLOCK_H_
#define MARLOVEN_PLATFORM_CLOCK_H_

#include <cstdint>
#include <string>

namespace marloven {

/// A broken-down calendar time.
struct CivilTime {
  int year = 0;    // four digits
  int month = 0;   // 1..12
  int day = 0;     // 1..31
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..60
};

/// Seconds since the epoch, now.
int64_t CurrentTime();

/// Breaks `seconds` down in local time (honouring TZ), or in UTC when
/// `utc` is set. Returns false when the time cannot be represented.
bool ToCivilTime(int64_t seconds, bool utc, CivilTime* out);

/// `seconds` formatted by strftime with `format` in the "C" locale, in
/// local time or UTC; at most `max_chars` characters. Empty on failure.
std::string FormatTime(int64_t seconds, bool utc, const char* format, size_t max_chars);

/// Pauses the calling thread.
void SleepMilliseconds(int milliseconds);

}  // namespace marloven

#endif  // MARLOVEN_PLATFORM_CLOCK_H_
