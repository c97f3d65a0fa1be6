// SPDX-License-Identifier: MIT
#include "driver/syntax_check.h"

#include <string>

#include <gtest/gtest.h>

#include "syntax_check/rexx_check.h"

namespace marloven {
namespace {

// Two tables of setting texts drive parameterised tests of the parsers for the interpreter setting
// and for the check's time limit. A row holds the text, whether the parser must accept it, and
// what it must then store; for a rejected row those result fields are not compared. The name field
// becomes the suffix of the test's name, so it must be unique within its table and free of spaces
// and punctuation, as GoogleTest requires.
struct RexxSettingCase {
  const char* name;
  const char* value;
  bool valid;
  RexxInterpreter interpreter;
  const char* library;
};

// The Regina rows expect a library too, because the parser sets that field in every branch it
// accepts. Only the part after the last slash is examined: "/lib.so/rexx" leaves "rexx" and fails,
// while "librexx.so.4.0.1" leaves the version ".4.0.1", digits and single dots, and passes.
constexpr RexxSettingCase kRexxSettingCases[] = {
    {"Empty", "", true, RexxInterpreter::kRegina, "librexx.so.4"},
    {"Regina", "regina", true, RexxInterpreter::kRegina, "librexx.so.4"},
    {"ReginaInCapitals", "REGINA", true, RexxInterpreter::kRegina, "librexx.so.4"},
    {"OoRexx", "oorexx", true, RexxInterpreter::kOoRexx, "librexx.so.4"},
    {"OoRexxAsItIsSpelt", "ooRexx", true, RexxInterpreter::kOoRexx, "librexx.so.4"},
    {"LibraryPath", "/opt/oorexx/lib/librexx.so.4", true, RexxInterpreter::kOoRexx,
     "/opt/oorexx/lib/librexx.so.4"},
    {"RelativeLibraryPath", "lib/librexx.so", true, RexxInterpreter::kOoRexx, "lib/librexx.so"},
    {"LibraryNameAlone", "librexx.so.4", true, RexxInterpreter::kOoRexx, "librexx.so.4"},
    {"DottedVersion", "librexx.so.4.0.1", true, RexxInterpreter::kOoRexx, "librexx.so.4.0.1"},
    {"OtherInterpreter", "perl", false, RexxInterpreter::kRegina, ""},
    {"BlankAround", " regina", false, RexxInterpreter::kRegina, ""},
    {"SoInAFolderName", "/lib.so/rexx", false, RexxInterpreter::kRegina, ""},
    {"NotAVersion", "librexx.so.x", false, RexxInterpreter::kRegina, ""},
    {"VersionEndingInADot", "librexx.so.4.", false, RexxInterpreter::kRegina, ""},
    {"EmptyVersionPart", "librexx.so..4", false, RexxInterpreter::kRegina, ""},
    {"DotSoAlone", ".so", false, RexxInterpreter::kRegina, ""},
    {"AFolder", "/usr/lib/", false, RexxInterpreter::kRegina, ""},
};

class RexxSettingTest : public testing::TestWithParam<RexxSettingCase> {};

TEST_P(RexxSettingTest, Reads) {
  const RexxSettingCase& c = GetParam();
  RexxCheckRequest request;
  // A value no row expects, so that a write to the request on the rejecting path shows up below.
  request.library = "unchanged";
  EXPECT_EQ(ParseRexxSetting(c.value, &request), c.valid);
  if (c.valid) {
    EXPECT_EQ(request.interpreter, c.interpreter);
    EXPECT_EQ(request.library, c.library);
  } else {
    EXPECT_EQ(request.library, "unchanged");
  }
}

INSTANTIATE_TEST_SUITE_P(Driver, RexxSettingTest, testing::ValuesIn(kRexxSettingCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct TimeoutCase {
  const char* name;
  const char* value;
  bool valid;
  int seconds;
};

// The 20 digits of "Huge" are refused by the nine-character limit before any arithmetic, so the
// int cannot overflow; 86401 passes that limit and fails the range check instead.
constexpr TimeoutCase kTimeoutCases[] = {
    {"EmptyIsTheDefault", "", true, 300},
    {"NoLimit", "0", true, 0},
    {"OneSecond", "1", true, 1},
    {"LeadingZeros", "0030", true, 30},
    {"ADay", "86400", true, 86400},
    {"MoreThanADay", "86401", false, 0},
    {"Huge", "99999999999999999999", false, 0},
    {"Negative", "-1", false, 0},
    {"WithUnit", "5s", false, 0},
    {"Blank", " 5", false, 0},
    {"Fraction", "1.5", false, 0},
};

class CheckTimeoutTest : public testing::TestWithParam<TimeoutCase> {};

TEST_P(CheckTimeoutTest, Reads) {
  const TimeoutCase& c = GetParam();
  // No accepted row stores -1, so a parser that returned true without writing the result would
  // fail.
  int seconds = -1;
  EXPECT_EQ(ParseCheckTimeout(c.value, &seconds), c.valid);
  if (c.valid) {
    EXPECT_EQ(seconds, c.seconds);
  }
}

INSTANTIATE_TEST_SUITE_P(Driver, CheckTimeoutTest, testing::ValuesIn(kTimeoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace marloven
