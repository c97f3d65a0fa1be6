// SPDX-License-Identifier: MIT

#include <time.h>

#include <vector>

#include "platform/clock.h"

namespace marloven {
namespace {

// Wraps the POSIX time calls; both calendar functions share one breakdown step and turn its
// failure into false or an empty string.
bool BreakDown(int64_t seconds, bool utc, struct tm* out) {
  time_t t = static_cast<time_t>(seconds);
  return utc ? gmtime_r(&t, out) != nullptr : localtime_r(&t, out) != nullptr;
}

}  // namespace

int64_t CurrentTime() { return static_cast<int64_t>(time(nullptr)); }

bool ToCivilTime(int64_t seconds, bool utc, CivilTime* out) {
  struct tm tm;
  if (!BreakDown(seconds, utc, &tm)) return false;
  // `struct tm` counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  out->year = tm.tm_year + 1900;
  out->month = tm.tm_mon + 1;
  out->day = tm.tm_mday;
  out->hour = tm.tm_hour;
  out->minute = tm.tm_min;
  out->second = tm.tm_sec;
  return true;
}

std::string FormatTime(int64_t seconds, bool utc, const char* format, size_t max_chars) {
  struct tm tm;
  if (!BreakDown(seconds, utc, &tm)) return std::string();
  // The process never calls setlocale, so strftime runs in the "C" locale.
  std::vector<char> text(max_chars + 1);
  // strftime returns 0 when the text and its terminator do not fit, so overlong output comes back
  // empty, not cut.
  size_t n = strftime(text.data(), text.size(), format, &tm);
  return std::string(text.data(), n);
}

void SleepMilliseconds(int milliseconds) {
  struct timespec delay;
  delay.tv_sec = milliseconds / 1000;
  delay.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  // A sleep cut short by a signal leaves the remaining time in `delay` for the next round.
  while (nanosleep(&delay, &delay) != 0) {
  }
}

}  // namespace marloven
