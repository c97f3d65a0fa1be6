// SPDX-License-Identifier: MIT
#include "syntax_check/rexx_error_text.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace marloven {

// Runs a table of interpreter outputs through ReadRexxErrorText and compares the whole report, so
// a case also pins down the parts that must stay empty or 0. Each table row becomes a test of its
// own, named after the row. The two PrintTo overloads are called by GoogleTest itself, which finds
// them by argument type; each therefore stands in the namespace of the type it prints. This one
// shows all four fields when a comparison fails, the other labels the row.
void PrintTo(const RexxErrorReport& report, std::ostream* out) {
  *out << "{line " << report.line << ", code \"" << report.code << "\", text \"" << report.text
       << "\", detail \"" << report.detail << "\"}";
}

namespace {

struct ErrorTextCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  const char* program;   // as the interpreter was given it
  const char* messages;
  // Filled by position: line, code, text, detail.
  RexxErrorReport expected;
};

const ErrorTextCase kErrorTextCases[] = {
    // Regina.
    {"ReginaUnmatchedQuote", "/w/out.cmd",
     "Error 6 running \"/w/out.cmd\", line 13: Unmatched \"/*\" or quote\n"
     "Error 6.3: Unmatched double quote (\")\n",
     {13, "6.3", "Unmatched \"/*\" or quote", "Unmatched double quote (\")"}},
    {"ReginaNoDetail", "/w/out.cmd",
     "Error 14 running \"/w/out.cmd\", line 5: Incomplete DO/SELECT/IF\n",
     {5, "14", "Incomplete DO/SELECT/IF", ""}},
    {"ReginaParseFailureNamesTheLineInItsDetail", "/w/out.cmd",
     "Error 64 running \"/w/out.cmd\": [Syntax error while parsing]\n"
     "Error 64.1: [Syntax error at line 3]\n",
     {3, "64.1", "[Syntax error while parsing]", "[Syntax error at line 3]"}},
    {"ReginaParseFailureWithoutLine", "/w/out.cmd",
     "Error 64 running \"/w/out.cmd\": [Syntax error while parsing]\n",
     {0, "64", "[Syntax error while parsing]", ""}},
    {"ReginaDetailQuotingALineFeed", "/w/out.cmd",
     "Error 35 running \"/w/out.cmd\", line 2: Invalid expression\n"
     "Error 35.1: Invalid expression detected at \"\n\"\n",
     {2, "35.1", "Invalid expression", "Invalid expression detected at \"\n\""}},
    {"ReginaNameThatLooksLikeALineReport", "/w/a\", line 1: x.cmd",
     "Error 6 running \"/w/a\", line 1: x.cmd\", line 7: Unmatched \"/*\" or quote\n",
     {7, "6", "Unmatched \"/*\" or quote", ""}},
    {"ReginaNameWithAColon", "/w/a: b.cmd",
     "Error 64 running \"/w/a: b.cmd\": [Syntax error while parsing]\n"
     "Error 64.1: [Syntax error at line 4]\n",
     {4, "64.1", "[Syntax error while parsing]", "[Syntax error at line 4]"}},
    // Regina names a program it cannot make absolute as "".
    {"ReginaNameItCouldNotResolve", "./out.cmd",
     "Error 6 running \"\", line 2: Unmatched \"/*\" or quote\n"
     "Error 6.2: Unmatched single quote (')\n",
     {2, "6.2", "Unmatched \"/*\" or quote", "Unmatched single quote (')"}},
    {"ReginaUnresolvedNameWithoutLine", "./out.cmd",
     "Error 64 running \"\": [Syntax error while parsing]\n"
     "Error 64.1: [Syntax error at line 9]\n",
     {9, "64.1", "[Syntax error while parsing]", "[Syntax error at line 9]"}},
    // Open Object Rexx.
    {"OoRexxUnmatchedQuote", "/w/out.cmd",
     "     2 *-* say 'hello\n"
     "Error 6 running /w/out.cmd line 2:  Unmatched \"/*\" or quote.\n"
     "Error 6.2:  Unmatched single quote (').\n",
     {2, "6.2", "Unmatched \"/*\" or quote.", "Unmatched single quote (')."}},
    {"OoRexxClauseThatLooksLikeAnError", "/w/out.cmd",
     "     4 *-* Error 9 running x line 1: y\n"
     "Error 35 running /w/out.cmd line 4:  Invalid expression.\n"
     "Error 35.1:  Incorrect expression detected at \"+\".\n",
     {4, "35.1", "Invalid expression.", "Incorrect expression detected at \"+\"."}},
    {"OoRexxNameWithBlanksAndLine", "/w/my line 3: x.cmd",
     "     8 *-* end\n"
     "Error 10 running /w/my line 3: x.cmd line 8:  Unexpected or unmatched END.\n"
     "Error 10.1:  END has no corresponding DO, LOOP, or SELECT.\n",
     {8, "10.1", "Unexpected or unmatched END.", "END has no corresponding DO, LOOP, or SELECT."}},
    {"OoRexxThroughTheFolderLink", "/proc/self/cwd/out.cmd",
     "     1 *-*  $\n"
     "Error 13 running /proc/self/cwd/out.cmd line 1:  Invalid character in program.\n"
     "Error 13.1:  Incorrect character in program \"$\" ('24'X).\n",
     {1, "13.1", "Invalid character in program.", "Incorrect character in program \"$\" ('24'X)."}},
    {"OoRexxUnexpectedName", "/w/out.cmd",
     "Error 14 running /elsewhere/out.cmd line 6:  Incomplete DO/LOOP/SELECT/IF.\n",
     {6, "14", "Incomplete DO/LOOP/SELECT/IF.", ""}},
    {"OoRexxProgramNotFound", "/w/out.cmd",
     "Error 3:  Failure during initialization.\n"
     "Error 3.901:  Failure during initialization: Program \"/w/out.cmd\" was not found.\n",
     {0, "3.901", "Failure during initialization.",
      "Failure during initialization: Program \"/w/out.cmd\" was not found."}},
    // Neither.
    {"Empty", "/w/out.cmd", "", {0, "", "", ""}},
    {"NoErrorLine", "/w/out.cmd", "The REXX interpreter ended without a result (exit status 3)\n",
     {0, "", "", ""}},
    {"DetailOfAnotherError", "/w/out.cmd",
     "Error 6 running \"/w/out.cmd\", line 2: Unmatched \"/*\" or quote\nError 7.1: other\n",
     {2, "6", "Unmatched \"/*\" or quote", ""}},
    {"NoLineEndAtTheEnd", "/w/out.cmd", "Error 14 running \"/w/out.cmd\", line 12: Incomplete",
     {12, "14", "Incomplete", ""}},
    {"HugeLineNumber", "/w/out.cmd",
     "Error 6 running \"/w/out.cmd\", line 99999999999999999999: Unmatched\n",
     {1000000000, "6", "Unmatched", ""}},
};

// Without this overload GoogleTest would print a row as raw bytes when it reports the parameter of
// a failed test.
void PrintTo(const ErrorTextCase& c, std::ostream* out) { *out << c.name; }

class ReadRexxErrorTextTest : public testing::TestWithParam<ErrorTextCase> {};

TEST_P(ReadRexxErrorTextTest, TakesTheTextApart) {
  const ErrorTextCase& c = GetParam();
  // Both C strings turn into string views that end at the first NUL, so a row cannot hold text
  // with a NUL in it. The comparison uses the operator== declared beside RexxErrorReport.
  EXPECT_EQ(ReadRexxErrorText(c.messages, c.program), c.expected);
}

// The lambda replaces the default numbering, giving names such as
// Platform/ReadRexxErrorTextTest.TakesTheTextApart/ReginaNoDetail, so rows can be moved or
// inserted without renaming other tests.
INSTANTIATE_TEST_SUITE_P(Platform, ReadRexxErrorTextTest, testing::ValuesIn(kErrorTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace marloven
