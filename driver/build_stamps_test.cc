// SPDX-License-Identifier: MIT

#include "driver/build_stamps.h"

#include <gtest/gtest.h>

namespace marloven {
namespace {

// Checks the stamp formatters, the epoch parser and the format of the BUILT AT time against fixed
// texts. Each row of kStampCases runs as its own StampTest, which gives one CivilTime to all three
// formatters.
struct StampCase {
  const char* name;
  CivilTime time;
  const char* date;
  const char* time_text;
  const char* version;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const StampCase& c, std::ostream* os) { *os << c.name; }


// The hours 0, 11, 12 and 13 lie around the points where the 12-hour text changes its letter or
// its number.
constexpr StampCase kStampCases[] = {
    {"HalfPastMidnight", {1997, 11, 1, 0, 30, 0}, "01/11/97", "00:30a", "011197.0030"},
    {"JustAfterNoon", {1997, 11, 1, 12, 5, 0}, "01/11/97", "12:05p", "011197.1205"},
    {"Afternoon", {1997, 11, 1, 13, 5, 0}, "01/11/97", "01:05p", "011197.1305"},
    {"BeforeNoon", {1999, 1, 9, 11, 59, 0}, "09/01/99", "11:59a", "090199.1159"},
    {"NewCenturyHasThreeDigitYear", {2026, 12, 22, 23, 1, 0}, "22/12/126", "11:01p",
     "2212126.2301"},
};

class StampTest : public testing::TestWithParam<StampCase> {};

TEST_P(StampTest, Formats) {
  const StampCase& c = GetParam();
  EXPECT_EQ(FormatDateText(c.time), c.date);
  EXPECT_EQ(FormatTimeText(c.time), c.time_text);
  EXPECT_EQ(FormatTimeVersionText(c.time), c.version);
}

// The row name becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Driver, StampTest, testing::ValuesIn(kStampCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SourceDateEpochTest, AcceptsOnlyDigitsWithinRange) {
  // Starts at a value the parser cannot yield, so the check for 0 proves that it was stored.
  int64_t seconds = -1;
  EXPECT_TRUE(ParseSourceDateEpoch("0", &seconds));
  EXPECT_EQ(seconds, 0);
  EXPECT_TRUE(ParseSourceDateEpoch("253402300799", &seconds));
  EXPECT_EQ(seconds, 253402300799);
  // The second text is one past the limit; the third would not fit an int64_t.
  for (const char* bad : {"", "253402300800", "99999999999999999999999", "-1", "1e9", " 1", "12a"}) {
    EXPECT_FALSE(ParseSourceDateEpoch(bad, &seconds)) << bad;
  }
}

TEST(BuiltAtTest, TwentySixCharactersInTheCLocale) {
  EXPECT_EQ(FormatTime(1000000000, true, kStampFormat, 49), "Sun Sep 09 2001 01:46:40AM");
  EXPECT_EQ(FormatTime(1767225540, true, kStampFormat, 49), "Wed Dec 31 2025 11:59:00PM");
}

}  // namespace
}  // namespace marloven
