// SPDX-License-Identifier: MIT
#include "text/decimal_number.h"

#include <gtest/gtest.h>

#include <string>

namespace marloven {
namespace {

// Runs TakeDecimal over a table of texts and checks both what it returns and what it does to its
// two arguments. A row with `taken` false leaves `number` unused, since the test then expects the
// arguments unchanged.
struct DecimalCase {
  const char* name;
  std::string_view text;
  bool taken;
  int64_t number;       // when taken
  std::string_view rest;  // what is left after it
};

// Twelve digits are read wherever long has 32 bits too.
TEST(DecimalNumberTest, TakesUpToTwelveDigits) {
  // In OneTooLarge the first twelve digits give 100000000000, already above kMaxDecimal / 10, so
  // the thirteenth digit is refused.
  const DecimalCase cases[] = {
      {"One", "7 main.rxs", true, 7, " main.rxs"},
      {"Zero", "0", true, 0, ""},
      {"StopsAtNonDigit", "12:x", true, 12, ":x"},
      {"PastThirtyTwoBits", "4294967297 x", true, 4294967297, " x"},
      {"Largest", "999999999999", true, 999999999999, ""},
      {"LeadingZeros", "0000000000000042", true, 42, ""},
      {"OneTooLarge", "1000000000000", false, 0, ""},
      {"FarTooLarge", "99999999999999999999999", false, 0, ""},
      {"NoDigit", " 1", false, 0, ""},
      {"Empty", "", false, 0, ""},
      {"Sign", "-1", false, 0, ""},
  };
  for (const DecimalCase& c : cases) {
    std::string_view text = c.text;
    // No run of digits reads as a negative number, so -5 still standing shows that nothing was
    // written.
    int64_t number = -5;
    ASSERT_EQ(TakeDecimal(&text, &number), c.taken) << c.name;
    if (c.taken) {
      EXPECT_EQ(number, c.number) << c.name;
      EXPECT_EQ(text, c.rest) << c.name;
    } else {
      EXPECT_EQ(number, -5) << c.name;
      EXPECT_EQ(text, c.text) << c.name;
    }
  }
}

}  // namespace
}  // namespace marloven
