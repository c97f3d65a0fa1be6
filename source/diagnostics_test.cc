// SPDX-License-Identifier: MIT

#include "source/diagnostics.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "tests/support/string_console.h"

namespace marloven {
namespace {

// Checks the setting parser, the text cutter and the report writer against tables of inputs and
// expected results. The first two tests print the input on a mismatch. The report test gives each
// row its own StringConsole and compares the complete error text, so the order of lines and their
// ends count too.
TEST(DiagnosticsTest, SettingIsGnuInAnyLetterCaseOrEmpty) {
  struct Case {
    const char* value;
    bool accepted;
    bool editor_form;
  };
  // The byte 0xEE differs from 'n' (0x6E) only in its top bit, so its row fails if the comparison
  // drops that bit. "gnu " and "gnuu" are turned away by length alone.
  const Case cases[] = {
      {"", true, false},      {"gnu", true, true},   {"GNU", true, true},
      {"Gnu", true, true},    {"gnu ", false, false}, {"1", false, false},
      {"msvc", false, false}, {"gn", false, false},  {"gnuu", false, false},
      {"g\xeeu", false, false},
  };
  for (const Case& c : cases) {
    Diagnostics diagnostics;
    EXPECT_EQ(ParseDiagnosticsSetting(c.value, &diagnostics), c.accepted) << c.value;
    // A refused value leaves the struct untouched, so the flag is checked only for accepted ones.
    if (c.accepted) {
      EXPECT_EQ(diagnostics.editor_form, c.editor_form) << c.value;
    }
  }
}

TEST(DiagnosticsTest, EditorTextIsTheFirstLineWithoutPrefixBellsAndTrailingBlanks) {
  struct Case {
    const char* message;
    const char* text;
  };
  // The row without a line feed loses three trailing characters: the blank, the tab and the
  // carriage return.
  const Case cases[] = {
      {"ERROR: Can open the input file \"A.RXS\" (No such file or directory)\a\a\n\n",
       "Can open the input file \"A.RXS\" (No such file or directory)"},
      {"ERROR  : '!=' used in line 3 (did you mean '<>' or '\\=' etc?)\n         'x != 1'\n",
       "'!=' used in line 3 (did you mean '<>' or '\\=' etc?)"},
      {"WARNING: '&&' used in line 2 (did you mean '&' for boolean and?)\n         'a && b'\n",
       "'&&' used in line 2 (did you mean '&' for boolean and?)"},
      {"Unknown #command on line 1 of file LIB.RXS\n", "Unknown #command on line 1 of file LIB.RXS"},
      {"ERROR: A.RXS(2): Incorrectly formatted #define\a\n", "A.RXS(2): Incorrectly formatted #define"},
      {"no line end \t\r", "no line end"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(EditorText(c.message), c.text) << c.message;
}

TEST(DiagnosticsTest, ReportAddsTheEditorLinesOnlyWhenAsked) {
  const SourcePlace place{"lib/Calc.rxs", 4};
  const std::vector<SourcePlace> chain = {{"lib/Outer.rxs", 7}, {"main.rxs", 2}};
  struct Case {
    bool editor_form;
    const SourcePlace* place;
    Severity severity;
    std::vector<SourcePlace> included_from;
    const char* err;
  };
  // The first row passes a chain but expects just the message, since with the editor form off no
  // notes follow either. In the third, the severity alone picks "warning:", though the message
  // starts with "ERROR: ".
  const Case cases[] = {
      {false, &place, Severity::kError, chain, "ERROR: bad\a\n"},
      {true, &place, Severity::kError, {}, "ERROR: bad\a\nlib/Calc.rxs:4: error: bad\n"},
      {true, &place, Severity::kWarning, chain,
       "ERROR: bad\a\nlib/Calc.rxs:4: warning: bad\n"
       "lib/Outer.rxs:7: note: included from here\nmain.rxs:2: note: included from here\n"},
      {true, nullptr, Severity::kError, {}, "ERROR: bad\a\nmarloven: error: bad\n"},
  };
  for (const Case& c : cases) {
    StringConsole console;
    Report(console, Diagnostics{c.editor_form}, c.place, "ERROR: bad\a\n", c.severity,
           c.included_from);
    EXPECT_EQ(console.err(), c.err);
    EXPECT_EQ(console.out(), "");
  }
  EXPECT_EQ(EditorLine(&place, Severity::kNote, "x"), "lib/Calc.rxs:4: note: x\n");
}

}  // namespace
}  // namespace marloven
