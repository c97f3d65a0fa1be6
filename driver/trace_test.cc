// SPDX-License-Identifier: MIT

#include "driver/trace.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/console.h"
#include "platform/exit_codes.h"
#include "source/diagnostics.h"
#include "source/line_map_file.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/string_console.h"

namespace marloven {
namespace {

constexpr const char* kMap =
    "# marloven line map 1\n"
    "# output: out.cmd\n"
    "9 12 1 main.rxs\n"
    "14 15 3 lib/calc.rxs\n";

// Parses the map afresh for each call; a parse failure is recorded with its reason, but the table
// is still returned, so the calling test goes on.
LineMapTable Table() {
  LineMapTable table;
  std::string error;
  EXPECT_TRUE(ParseLineMapFile(kMap, &table, &error)) << error;
  return table;
}

struct TraceCase {
  const char* name;
  const char* line;
  const char* added;
};

const TraceCase kTraceCases[] = {
    {"ReginaError", "Error 41 running \"/x/OUT.CMD\", line 15: Bad arithmetic conversion",
     "lib/calc.rxs:4: error: Error 41: Bad arithmetic conversion"},
    {"ReginaErrorCrLf", "Error 41 running \"/x/OUT.CMD\", line 15: Bad arithmetic conversion\r",
     "lib/calc.rxs:4: error: Error 41: Bad arithmetic conversion"},
    {"PathHoldingTheMarker", "Error 6 running \"/x/a\", line 3: b/OUT.CMD\", line 10: Unmatched",
     "main.rxs:2: error: Error 6: Unmatched"},
    {"OoRexxError", "Error 41 running /x/out.cmd line 14:  Bad arithmetic conversion.",
     "lib/calc.rxs:3: error: Error 41: Bad arithmetic conversion."},
    {"ReginaTraceback", "    14 +++    x = 1 + 'a'", "lib/calc.rxs:3: note: x = 1 + 'a'"},
    {"ClassicTraceback", "     9 *-* call sub", "main.rxs:1: note: call sub"},
    {"TracebackOfAnEmptyClause", "    12 +++", "main.rxs:4: note: "},
    {"OwnLine", "Error 41 running \"/x/OUT.CMD\", line 13: Bad arithmetic conversion", ""},
    {"PastTheEnd", "    16 +++ exit", ""},
    {"NoLine", "Error 3 running \"u.cmd\": Failure during initialization", ""},
    {"Detail", "Error 41.1: Non-numeric value (\"a\") to left of arithmetic operation \"+\"", ""},
    {"ProgramOutput", "12 apples", ""},
    {"NumberGlued", "    12+++ exit", ""},
    {"HugeLine", "Error 41 running \"x\", line 99999999999999999999: Bad", ""},
    {"Empty", "", ""},
};

class TraceLineTest : public testing::TestWithParam<TraceCase> {};

TEST_P(TraceLineTest, AddsTheSourceLine) {
  EXPECT_EQ(TraceReportLine(Table(), GetParam().line), GetParam().added);
}

INSTANTIATE_TEST_SUITE_P(Driver, TraceLineTest, testing::ValuesIn(kTraceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TraceTest, CopiesTheReportAddingLinesAfterThoseThatNameOutputLines) {
  ScratchDir dir("marloven_trace");
  WriteFile("out.map", kMap);
  const std::string report =
      "hi\n"
      "    14 +++    x = 1 + 'a'\n"
      "     9 +++ call sub\n"
      "Error 41 running \"/x/out.cmd\", line 14: Bad arithmetic conversion";  // no line end
  // Since the last line has no line end, RunTrace must write one before the added line, or the two
  // would run together.
  StringConsole console(report);
  EXPECT_EQ(RunTrace(console, Diagnostics(), "out.map"), kExitOk);
  EXPECT_EQ(console.out(),
            "hi\n"
            "    14 +++    x = 1 + 'a'\n"
            "lib/calc.rxs:3: note: x = 1 + 'a'\n"
            "     9 +++ call sub\n"
            "main.rxs:1: note: call sub\n"
            "Error 41 running \"/x/out.cmd\", line 14: Bad arithmetic conversion\n"
            "lib/calc.rxs:3: error: Error 41: Bad arithmetic conversion\n");
  EXPECT_EQ(console.err(), "");

  // The blank line reaches the loop as a lone line end, not as an empty text, so it does not stop
  // the copy. With nothing to add after "b", no line end may be supplied either.
  StringConsole unchanged("a\n\nb");
  EXPECT_EQ(RunTrace(unchanged, Diagnostics(), "out.map"), kExitOk);
  EXPECT_EQ(unchanged.out(), "a\n\nb");
}

// A copy that cannot be written is a failure: a filter that reports
// success for a lost report would hide the error it was run for.
// The rest is left unread also where it comes in pieces longer than a
// report line, with or without line ends: a report that never ends would
// otherwise be read for ever.
TEST(TraceTest, FailsWhenStandardOutputCannotBeWritten) {
  ScratchDir dir("marloven_trace");
  WriteFile("out.map", kMap);
  const std::string error = "Error 41 running \"/x/out.cmd\", line 14: Bad arithmetic conversion\n";
  // Longer than the 65536 characters RunTrace gathers at once, so the failed write has to be
  // noticed while a line is still being copied in pieces, not only at its end.
  const std::string long_line = std::string(200000, 'x') + "\n";
  const std::string inputs[] = {
      error + error,
      std::string(300000, 'y'),  // no line end at all
      long_line + long_line + error,
  };
  for (const std::string& input : inputs) {
    StringConsole console(input);
    console.FailOut();
    EXPECT_EQ(RunTrace(console, Diagnostics(), "out.map"), kExitWriteError);
    EXPECT_EQ(console.err(), "ERROR: Write error on standard output\a\a\n\n");
    // A character still waiting proves that the loop stopped early; -1 would mean the input had
    // been used up.
    EXPECT_NE(console.ReadChar(), -1) << "the whole report of " << input.size() << " bytes was read";
  }
}

TEST(TraceTest, FailsWhenStandardInputCannotBeRead) {
  ScratchDir dir("marloven_trace");
  WriteFile("out.map", kMap);
  const std::string error = "Error 41 running \"/x/out.cmd\", line 14: Bad arithmetic conversion\n";
  // What came before the failed read is copied on; then the run fails.
  for (const std::string& input : {std::string(), error}) {
    for (bool editor_form : {false, true}) {
      StringConsole console(input);
      // The error number set here supplies the text in brackets in the expected message.
      console.FailIn(EISDIR);
      Diagnostics diagnostics;
      diagnostics.editor_form = editor_form;
      EXPECT_EQ(RunTrace(console, diagnostics, "out.map"), kExitReadError);
      std::string expected = "ERROR: Read error on standard input (Is a directory)\a\a\n\n";
      // In the editor form the plain message is still printed first, and the second line follows
      // it.
      if (editor_form) expected += "marloven: error: Read error on standard input (Is a directory)\n";
      EXPECT_EQ(console.err(), expected);
      // Only the start is compared, because the mapped report line is followed by its added source
      // line.
      EXPECT_EQ(console.out().substr(0, input.size()), input);
    }
  }
}

TEST(TraceTest, CopiesOverlongLinesWithoutReadingThem) {
  ScratchDir dir("marloven_trace");
  WriteFile("out.map", kMap);
  const std::string long_line = std::string(200000, 'x') + " line 14: Bad\n";
  const std::string error = "Error 41 running \"x\", line 14: Bad\n";
  struct Case {
    std::string input;
    std::string output;
  };
  const Case cases[] = {
      {long_line + error, long_line + error + "lib/calc.rxs:3: error: Error 41: Bad\n"},
      {"Error 41 running \"" + std::string(100000, 'p') + "\", line 14: Bad\n" + error,
       "Error 41 running \"" + std::string(100000, 'p') + "\", line 14: Bad\n" + error +
           "lib/calc.rxs:3: error: Error 41: Bad\n"},
      {std::string(300000, 'y'), std::string(300000, 'y')},  // no line end at all
  };
  for (const Case& c : cases) {
    StringConsole console(c.input);
    EXPECT_EQ(RunTrace(console, Diagnostics(), "out.map"), kExitOk);
    // Compared inside EXPECT_TRUE so that a failure prints the size, not hundreds of thousands of
    // characters.
    EXPECT_TRUE(console.out() == c.output) << console.out().size() << " bytes";
  }
}

TEST(TraceTest, RefusesAMapItCannotRead) {
  ScratchDir dir("marloven_trace");
  WriteFile("deps.d", "out.cmd: main.rxs\n");
  std::filesystem::create_directory("folder");
  struct Case {
    const char* path;
    const char* err;
  };
  // The first two paths fail when the map is opened; deps.d opens and reads well, and is refused
  // only when its text is parsed.
  const Case cases[] = {
      {"missing.map", "ERROR: Cannot open the line map \"missing.map\" (No such file or directory)"
                      "\a\a\n\n"},
      {"folder", "ERROR: Cannot open the line map \"folder\" (Is a directory)\a\a\n\n"},
      {"deps.d", "ERROR: \"deps.d\" is not a line map: it does not start with "
                 "\"# marloven line map 1\"\a\a\n\n"},
  };
  for (const Case& c : cases) {
    // The input holds a line that the shared map would place, so the empty output checked below
    // shows that nothing is copied before the map has been accepted.
    StringConsole console("Error 41 running \"x\", line 9: Bad\n");
    EXPECT_EQ(RunTrace(console, Diagnostics(), c.path), kExitCannotOpen) << c.path;
    EXPECT_EQ(console.err(), c.err);
    EXPECT_EQ(console.out(), "");
  }
}

}  // namespace
}  // namespace marloven
