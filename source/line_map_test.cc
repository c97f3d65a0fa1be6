// SPDX-License-Identifier: MIT

#include "source/line_map.h"

#include <gtest/gtest.h>

namespace marloven {
namespace {

// Records a main file that includes another, then checks each kind of output line through both
// Lookup and LookupOwn.
TEST(LineMapTest, MapsLinesAcrossFilesAndOwnLines) {
  LineMap map;
  for (int i = 0; i < 7; ++i) map.RecordOwn(0, 1);  // header
  uint32_t main_file = map.AddFile("MAIN.RXS");
  map.RecordOwn(main_file, 1);      // 8: START FILE
  map.RecordSource(main_file, 1);   // 9
  // A step of 3 within the same file, small enough for one byte.
  map.RecordSource(main_file, 4);   // 10: lines 2 and 3 dropped
  map.RecordOwn(main_file, 5);      // 11: FILE>
  uint32_t lib = map.AddFile("LIB/UTIL.RXS");
  map.RecordOwn(lib, 1);            // 12: START FILE
  map.RecordSource(lib, 300);       // 13: far into the file
  map.RecordSource(lib, 301);       // 14
  map.RecordOwn(lib, 301);          // 15: END FILE
  map.RecordOwn(main_file, 5);      // 16: FILE<
  // The marker before this line ended the open run, so the main file is taken up again in a new
  // one.
  map.RecordSource(main_file, 5);   // 17
  // The step from 5 is 999995, far above the 0x7F that one byte may hold here, so it goes through
  // RecordSourceSlowly. The next line is a step of 1 again.
  map.RecordSource(main_file, 1000000);  // 18: a step of many bytes
  map.RecordSource(main_file, 1000001);  // 19

  struct Expect {
    long output_line;
    bool found;
    const char* path;
    long line;
  };
  // Includes both sides of the valid numbers: 0, since output lines count from 1, and 20, one past
  // the last.
  const Expect expected[] = {
      {1, false, "", 0},          {7, false, "", 0},
      {8, false, "", 0},          {9, true, "MAIN.RXS", 1},
      {10, true, "MAIN.RXS", 4},  {11, false, "", 0},
      {13, true, "LIB/UTIL.RXS", 300}, {14, true, "LIB/UTIL.RXS", 301},
      {16, false, "", 0},         {17, true, "MAIN.RXS", 5},
      {18, true, "MAIN.RXS", 1000000}, {19, true, "MAIN.RXS", 1000001},
      {20, false, "", 0},         {0, false, "", 0},
  };
  for (const Expect& e : expected) {
    std::string path;
    long line = -1;
    ASSERT_EQ(map.Lookup(e.output_line, &path, &line), e.found) << e.output_line;
    if (e.found) {
      EXPECT_EQ(path, e.path) << e.output_line;
      EXPECT_EQ(line, e.line) << e.output_line;
    }
  }
  EXPECT_EQ(map.lines(), 19);

  // The tool's own lines give the places they stand for, and only they.
  const Expect own[] = {
      {1, true, "MAIN.RXS", 1},  {7, true, "MAIN.RXS", 1},      {8, true, "MAIN.RXS", 1},
      {9, false, "", 0},         {11, true, "MAIN.RXS", 5},     {12, true, "LIB/UTIL.RXS", 1},
      {13, false, "", 0},        {15, true, "LIB/UTIL.RXS", 301}, {16, true, "MAIN.RXS", 5},
      {17, false, "", 0},        {20, false, "", 0},            {0, false, "", 0},
  };
  // Indexed by file number, which works because AddFile numbered the two files 0 and 1 in this
  // order.
  const char* names[] = {"MAIN.RXS", "LIB/UTIL.RXS"};
  for (const Expect& e : own) {
    // A number that belongs to no file here, so a lookup that claims success without setting it
    // cannot pass as file 0 or 1.
    uint32_t file = 99;
    long line = -1;
    ASSERT_EQ(map.LookupOwn(e.output_line, &file, &line), e.found) << e.output_line;
    if (e.found) {
      EXPECT_STREQ(names[file], e.path) << e.output_line;
      EXPECT_EQ(line, e.line) << e.output_line;
    }
  }
}

// The count of lines stays right whatever mix of records came before: steps
// of one byte and of several, new runs, the tool's own lines.
TEST(LineMapTest, CountsEveryLineAndFindsTheLastOne) {
  struct Record {
    bool own;
    uint32_t file;
    long line;
  };
  // The order matters, as each step depends on the record before. From 2 to 200 is 198, too large
  // for one byte; from 4 to 131 is 127, the largest that fits. From 8 back to 3 wraps to a huge
  // unsigned value and so misses the one-byte path too. File changes and own lines fall between
  // source lines.
  const Record records[] = {
      {true, 0, 1},       {false, 0, 1},     {false, 0, 2},     {false, 0, 200},
      {false, 0, 201},    {false, 0, 202},   {false, 0, 100000}, {false, 1, 5},
      {false, 1, 6},      {true, 1, 6},      {true, 0, 7},      {false, 0, 8},
      {false, 0, 3},      {false, 0, 4},     {false, 0, 131},   {false, 0, 132},
  };
  LineMap map;
  map.AddFile("A.RXS");
  map.AddFile("B.RXS");
  long count = 0;
  for (const Record& r : records) {
    if (r.own) {
      map.RecordOwn(r.file, r.line);
    } else {
      map.RecordSource(r.file, r.line);
    }
    ++count;
    // Checked after each record and not just at the end, because lines() adds a stored count to
    // the number of step bytes since; a slip in either shows at the record that caused it.
    ASSERT_EQ(map.lines(), count) << r.file << ":" << r.line;
    uint32_t file = 99;
    long line = -1;
    if (r.own) {
      ASSERT_TRUE(map.LookupOwn(count, &file, &line)) << count;
    } else {
      ASSERT_TRUE(map.Lookup(count, &file, &line)) << count;
    }
    EXPECT_EQ(file, r.file) << count;
    EXPECT_EQ(line, r.line) << count;
    // The newest line must be the last one found. This comes after file and line are compared, so
    // it does not matter what a failed lookup leaves in them.
    EXPECT_FALSE(map.Lookup(count + 1, &file, &line)) << count;
  }
  // The ranges end at the last line.
  const std::vector<LineRange> ranges = map.Ranges(true);
  ASSERT_FALSE(ranges.empty());
  EXPECT_EQ(ranges.back().last_output, count);
}

TEST(LineMapTest, RangesWithOwnLinesPutEachAtItsPlaceInOutputOrder) {
  LineMap map;
  map.RecordOwn(0, 1);  // 1: header, before the main file is registered
  const uint32_t main_file = map.AddFile("MAIN.RXS");
  map.RecordOwn(main_file, 1);     // 2: START FILE
  map.RecordSource(main_file, 1);  // 3
  map.RecordSource(main_file, 2);  // 4
  map.RecordOwn(main_file, 3);     // 5: FILE>
  const uint32_t lib = map.AddFile("LIB.RXS");
  map.RecordOwn(lib, 1);           // 6: START FILE of an empty file
  map.RecordOwn(lib, 1);           // 7: its END FILE
  map.RecordOwn(main_file, 3);     // 8: FILE<
  map.RecordSource(main_file, 4);  // 9
  map.RecordOwn(main_file, 4);     // 10: END FILE
  map.RecordOwn(7, 1);             // 11: a file never registered: in no range
  auto as_text = [](const std::vector<LineRange>& ranges) {
    std::string text;
    for (const LineRange& r : ranges) {
      text += std::to_string(r.first_output) + "-" + std::to_string(r.last_output) + ":" +
              std::to_string(r.file) + "/" + std::to_string(r.first_source) + " ";
    }
    return text;
  };
  // Only source lines: 3 and 4 join, while 9 stands alone after the markers.
  EXPECT_EQ(as_text(map.Ranges()), "3-4:0/1 9-9:0/4 ");
  EXPECT_EQ(as_text(map.Ranges(true)),
            "1-1:0/1 2-2:0/1 3-4:0/1 5-5:0/3 6-6:1/1 7-7:1/1 8-8:0/3 9-9:0/4 10-10:0/4 ");
}

TEST(LineMapTest, CostsAboutOneByteALine) {
  LineMap map;
  uint32_t file = map.AddFile("BIG.RXS");
  for (long line = 1; line <= 1000000; line += 2) map.RecordSource(file, line);
  // The bound allows 2.4 bytes a line, so spare room in the vectors is tolerated, but four bytes
  // for each line number, 2000000 in all, would fail.
  EXPECT_LT(map.MemoryUsed(), 1200000u);
  std::string path;
  long line = 0;
  ASSERT_TRUE(map.Lookup(500000, &path, &line));
  EXPECT_EQ(line, 999999);
}

}  // namespace
}  // namespace marloven
