// SPDX-License-Identifier: MIT

#include "source/line_map.h"

#include <gtest/gtest.h>

namespace marloven {
namespace {

TEST(LineMapTest, MapsLinesAcrossFilesAndOwnLines) {
  LineMap map;
  for (int i = 0; i < 7; ++i) map.RecordOwn();  // header
  uint32_t main_file = map.AddFile("MAIN.RXS");
  map.RecordOwn();                  // 8: START FILE
  map.RecordSource(main_file, 1);   // 9
  map.RecordSource(main_file, 4);   // 10: lines 2 and 3 dropped
  map.RecordOwn();                  // 11: FILE>
  uint32_t lib = map.AddFile("LIB/UTIL.RXS");
  map.RecordOwn();                  // 12: START FILE
  map.RecordSource(lib, 300);       // 13: far into the file
  map.RecordSource(lib, 301);       // 14
  map.RecordOwn();                  // 15: END FILE
  map.RecordOwn();                  // 16: FILE<
  map.RecordSource(main_file, 5);   // 17
  map.RecordSource(main_file, 1000000);  // 18: a step of many bytes
  map.RecordSource(main_file, 1000001);  // 19

  struct Expect {
    long output_line;
    bool found;
    const char* path;
    long line;
  };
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
}

TEST(LineMapTest, CostsAboutOneByteALine) {
  LineMap map;
  uint32_t file = map.AddFile("BIG.RXS");
  for (long line = 1; line <= 1000000; line += 2) map.RecordSource(file, line);
  EXPECT_LT(map.MemoryUsed(), 1200000u);
  std::string path;
  long line = 0;
  ASSERT_TRUE(map.Lookup(500000, &path, &line));
  EXPECT_EQ(line, 999999);
}

}  // namespace
}  // namespace marloven
