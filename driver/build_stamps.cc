// SPDX-License-Identifier: MIT

#include "driver/build_stamps.h"

#include <cstdio>


namespace marloven {

// Turns a broken-down time into the texts that stamp a run, and reads the epoch seconds such a
// time can come from. MakeBuildStamps breaks the seconds down once and hands the same CivilTime to
// the three formatters, so the stamps agree.
std::string FormatDateText(const CivilTime& time) {
  char text[64];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", time.day, time.month, time.year - 1900);
  return text;
}

std::string FormatTimeText(const CivilTime& time) {
  char text[64];
  // Only hours above 12 are reduced: 13 becomes 01, while 0 and 12 stay.
  int hour = time.hour > 12 ? time.hour - 12 : time.hour;
  std::snprintf(text, sizeof text, "%02d:%02d%c", hour, time.minute, time.hour < 12 ? 'a' : 'p');
  return text;
}

std::string FormatTimeVersionText(const CivilTime& time) {
  char text[64];
  std::snprintf(text, sizeof text, "%02d%02d%02d.%02d%02d", time.day, time.month,
                time.year - 1900, time.hour, time.minute);
  return text;
}

void MakeBuildStamps(BuiltinTexts* texts, int64_t seconds, bool utc) {
  CivilTime time;
  if (!ToCivilTime(seconds, utc, &time)) return;
  texts->DateText = FormatDateText(time);
  texts->TimeText = FormatTimeText(time);
  texts->TimeVersionText = FormatTimeVersionText(time);
}

bool ParseSourceDateEpoch(const std::string& text, int64_t* seconds) {
  constexpr int64_t kLatest = 253402300799;  // 9999-12-31 23:59:59 UTC
  if (text.empty()) return false;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    // Checking after each digit keeps value small enough that the next multiplication cannot
    // overflow, however long the text is.
    if (value > kLatest) return false;
  }
  *seconds = value;
  return true;
}

}  // namespace marloven
