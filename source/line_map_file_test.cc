// SPDX-License-Identifier: MIT

#include "source/line_map_file.h"

#include <gtest/gtest.h>

namespace marloven {
namespace {

// The map of a main file with a remark, an include of a file read from its
// third line, and a main line far down.
LineMapTable SampleTable() {
  LineMap map;
  // Recorded before any file is registered: 0 is the number the first AddFile call returns.
  for (int i = 0; i < 7; ++i) map.RecordOwn(0, 1);  // header
  const uint32_t main_file = map.AddFile("MAIN.RXS");
  map.RecordOwn(main_file, 1);        // 8: START FILE
  map.RecordSource(main_file, 1);     // 9
  map.RecordSource(main_file, 2);     // 10
  map.RecordSource(main_file, 4);     // 11: line 3 dropped
  map.RecordOwn(main_file, 5);        // 12: FILE>
  const uint32_t lib = map.AddFile("LIB/MY CALC.RXS");
  map.RecordOwn(lib, 1);              // 13: START FILE
  map.RecordSource(lib, 3);           // 14
  map.RecordSource(lib, 4);           // 15
  map.RecordOwn(lib, 4);              // 16: END FILE
  map.RecordOwn(main_file, 5);        // 17: FILE<
  map.RecordSource(main_file, 6);     // 18
  map.RecordSource(main_file, 7000);  // 19
  map.RecordOwn(main_file, 7000);     // 20: END FILE
  return LineMapTable{{"main.rxs", "lib/my calc.rxs"}, map.Ranges()};
}

// The exact text for SampleTable, used both as the expected output and as input to the parser, so
// a change of format must be made here too.
constexpr const char* kSampleText =
    "# marloven line map 1\n"
    "# output: build/out.cmd\n"
    "# output-first output-last source-first source-file\n"
    "9 10 1 main.rxs\n"
    "11 11 4 main.rxs\n"
    "14 15 3 lib/my calc.rxs\n"
    "18 18 6 main.rxs\n"
    "19 19 7000 main.rxs\n";

TEST(LineMapFileTest, WritesOneRangeOfConsecutiveLinesALine) {
  EXPECT_EQ(FormatLineMapFile(SampleTable(), "build/out.cmd"), kSampleText);
}

// Parses the sample, checks single lookups, then formats the parsed table again and expects the
// same text.
TEST(LineMapFileTest, ReadsBackWhatItWrites) {
  LineMapTable table;
  std::string error;
  ASSERT_TRUE(ParseLineMapFile(kSampleText, &table, &error)) << error;
  struct Expect {
    long output_line;
    const char* file;  // nullptr: in no range
    long line;
  };
  const Expect expected[] = {
      {0, nullptr, 0},   {8, nullptr, 0},          {9, "main.rxs", 1},
      {10, "main.rxs", 2}, {11, "main.rxs", 4},    {12, nullptr, 0},
      {14, "lib/my calc.rxs", 3}, {15, "lib/my calc.rxs", 4}, {17, nullptr, 0},
      {18, "main.rxs", 6}, {19, "main.rxs", 7000}, {20, nullptr, 0},
  };
  for (const Expect& e : expected) {
    std::string file;
    long line = 0;
    ASSERT_EQ(table.Lookup(e.output_line, &file, &line), e.file != nullptr) << e.output_line;
    // After a failed lookup there is no place to compare.
    if (e.file == nullptr) continue;
    EXPECT_EQ(file, e.file) << e.output_line;
    EXPECT_EQ(line, e.line) << e.output_line;
  }
  // Four of the five ranges name main.rxs, yet it takes one entry.
  EXPECT_EQ(table.files.size(), 2u);  // each name once
  EXPECT_EQ(FormatLineMapFile(table, "build/out.cmd"), kSampleText);
}

TEST(LineMapFileTest, ReadsCrLfLinesAndSkipsCommentsAndBlankLines) {
  LineMapTable table;
  std::string error;
  // The second line is a lone carriage return, which counts as blank once that is taken off. The
  // name keeps its inner blank, because only the first three blanks of a range line separate
  // columns.
  ASSERT_TRUE(ParseLineMapFile("# marloven line map 1\r\n\r\n# note\r\n3 4 10 a b.rxs\r\n", &table,
                               &error))
      << error;
  std::string file;
  long line = 0;
  ASSERT_TRUE(table.Lookup(4, &file, &line));
  EXPECT_EQ(file, "a b.rxs");
  EXPECT_EQ(line, 11);
}

TEST(LineMapFileTest, RefusesWhatIsNotALineMap) {
  struct Case {
    const char* name;
    const char* text;
    const char* error;
  };
  const std::string kRange = " is not \"OUTPUT-FIRST OUTPUT-LAST SOURCE-FIRST SOURCE-FILE\"";
  // Each text breaks one rule. "NoFile" fails because no blank follows the third number,
  // "NoFileAfterBlank" because the name is empty. In "TwoCarriageReturns" one is taken off as part
  // of the line end and the other is left in the name.
  const Case cases[] = {
      {"Empty", "", "it is empty"},
      {"DependencyFile", "out.cmd: main.rxs\n",
       "it does not start with \"# marloven line map 1\""},
      {"OtherVersion", "# marloven line map 2\n1 1 1 a\n",
       "it does not start with \"# marloven line map 1\""},
      {"NoFile", "# marloven line map 1\n1 2 3\n", "line 2"},
      {"NoFileAfterBlank", "# marloven line map 1\n1 2 3 \n", "line 2"},
      {"TwoBlanks", "# marloven line map 1\n1  2 3 a\n", "line 2"},
      {"Letters", "# marloven line map 1\n1 x 3 a\n", "line 2"},
      {"Negative", "# marloven line map 1\n-1 2 3 a\n", "line 2"},
      {"Zero", "# marloven line map 1\n0 2 3 a\n", "line 2"},
      {"ZeroSource", "# marloven line map 1\n1 2 0 a\n", "line 2"},
      {"Backwards", "# marloven line map 1\n5 4 3 a\n", "line 2"},
      {"TooBig", "# marloven line map 1\n1 2 99999999999999999999 a\n", "line 2"},
      {"CarriageReturnInName", "# marloven line map 1\n1 2 3 a\rb\n", "line 2"},
      {"TwoCarriageReturns", "# marloven line map 1\n1 2 3 a\r\r\n", "line 2"},
  };
  for (const Case& c : cases) {
    LineMapTable table;
    std::string error;
    EXPECT_FALSE(ParseLineMapFile(c.text, &table, &error)) << c.name;
    // The short form stands for the whole message, so that the comparison below is still exact.
    const std::string expected = std::string(c.error) == "line 2" ? "line 2" + kRange : c.error;
    EXPECT_EQ(error, expected) << c.name;
  }
  // The error field is left empty here, since both cases expect the same message, given in the
  // loop.
  const Case order_cases[] = {
      {"Overlapping", "# marloven line map 1\n1 5 1 a\n5 6 1 b\n", ""},
      {"OutOfOrder", "# marloven line map 1\n5 6 1 a\n1 2 1 b\n", ""},
  };
  for (const Case& c : order_cases) {
    LineMapTable table;
    std::string error;
    EXPECT_FALSE(ParseLineMapFile(c.text, &table, &error)) << c.name;
    EXPECT_EQ(error, "line 3 does not follow the range before it") << c.name;
    // The first range was already read when the second was refused, so this would fail if the
    // parser filled the caller's table as it went.
    EXPECT_TRUE(table.ranges.empty() && table.files.empty()) << c.name;  // no half a map
  }
}

TEST(LineMapFileTest, LineEndsCannotBeWrittenInANameAndAreHiddenInTheOutputName) {
  // Blanks, tabs and "#" are fine inside a name: a comment is known by the first byte of its line,
  // and a range line starts with a digit.
  EXPECT_TRUE(FitsLineMapFile("a b\t$#.rxs"));
  EXPECT_FALSE(FitsLineMapFile("a\nb.rxs"));
  EXPECT_FALSE(FitsLineMapFile("a.rxs\r"));
  LineMapTable table;
  // With the line feed kept, "9 9 9 x" would stand on a line of its own and read as a range. The
  // table is empty, so only the three comment lines come out.
  EXPECT_EQ(FormatLineMapFile(table, "out\n9 9 9 x"),
            "# marloven line map 1\n# output: out?9 9 9 x\n"
            "# output-first output-last source-first source-file\n");
}

TEST(LineMapFileTest, RefusesNamesThatMakeTheEditorLineNameAnotherPlace) {
  struct Case {
    const char* name;
    bool fits;
  };
  // The refused names have digits directly after a colon that run up to another colon or the end.
  // "c: 12 .rxs" fits because a blank follows its colon, and "a:1b.rxs" because a letter ends the
  // digits.
  const Case cases[] = {
      {"main.rxs", true},          {"a:b.rxs", true},       {"a:.rxs", true},
      {"a:1b.rxs", true},          {"a::b", true},          {":x", true},
      {"c: 12 .rxs", true},        {"a:12: b.rxs", false},  {"a:12:b.rxs", false},
      {"a:7", false},              {"x:y:0:", false},       {"lib/x:1:", false},
      {":1:", false},
  };
  for (const Case& c : cases) {
    // Writing and reading must agree: a name that fits parses in a range line, and one that does
    // not is refused there as well.
    EXPECT_EQ(FitsLineMapFile(c.name), c.fits) << c.name;
    const std::string text = std::string("# marloven line map 1\n1 1 1 ") + c.name + "\n";
    LineMapTable table;
    std::string error;
    EXPECT_EQ(ParseLineMapFile(text, &table, &error), c.fits) << c.name;
  }
  // The name a fuzzer found: a file of the map followed by ":", a hundred
  // digits and ": ".
  const std::string long_one = "a:" + std::string(100, '1') + ": error: Error 1: b";
  // The digits are only stepped over and not turned into a number, so a hundred of them cannot
  // overflow anything.
  EXPECT_STREQ(LineMapCannotName(long_one),
               "it holds a \":\" and digits that editors would read as a line number");
  EXPECT_STREQ(LineMapCannotName("a\nb"), "it holds a line end");
  EXPECT_EQ(LineMapCannotName("a b"), nullptr);
}

// With own lines included, every output line from 1 to 9 has a range, so a lookup also works for
// headers and markers.
TEST(LineMapFileTest, TheToolsOwnLinesAreOneLineRangesAtTheirPlaces) {
  LineMap map;
  map.RecordOwn(0, 1);  // 1: header
  const uint32_t main_file = map.AddFile("MAIN.RXS");
  map.RecordOwn(main_file, 1);     // 2: START FILE
  map.RecordSource(main_file, 1);  // 3
  map.RecordOwn(main_file, 2);     // 4: FILE>
  const uint32_t lib = map.AddFile("LIB.RXS");
  map.RecordOwn(lib, 1);           // 5: START FILE
  map.RecordSource(lib, 1);        // 6
  map.RecordOwn(lib, 1);           // 7: END FILE
  map.RecordOwn(main_file, 2);     // 8: FILE<
  map.RecordOwn(main_file, 2);     // 9: END FILE
  // Passing true asks for the tool's own lines too.
  const LineMapTable table{{"main.rxs", "lib.rxs"}, map.Ranges(true)};
  const std::string text = FormatLineMapFile(table, "out.cmd");
  EXPECT_EQ(text,
            "# marloven line map 1\n# output: out.cmd\n"
            "# output-first output-last source-first source-file\n"
            "1 1 1 main.rxs\n2 2 1 main.rxs\n3 3 1 main.rxs\n4 4 2 main.rxs\n5 5 1 lib.rxs\n"
            "6 6 1 lib.rxs\n7 7 1 lib.rxs\n8 8 2 main.rxs\n9 9 2 main.rxs\n");
  LineMapTable again;
  std::string error;
  ASSERT_TRUE(ParseLineMapFile(text, &again, &error)) << error;
  std::string file;
  long line = 0;
  ASSERT_TRUE(again.Lookup(9, &file, &line));
  EXPECT_EQ(file + ":" + std::to_string(line), "main.rxs:2");
}

}  // namespace
}  // namespace marloven
