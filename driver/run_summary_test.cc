// SPDX-License-Identifier: MIT

#include "driver/run_summary.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "defines/define_list.h"
#include "platform/console.h"
#include "tests/support/string_console.h"

namespace marloven {
namespace {

TEST(GroupThousandsTest, GroupsFromTheRight) {
  const std::pair<const char*, const char*> cases[] = {
      {"0", "0"},         {"7", "7"},         {"999", "999"},
      {"1000", "1,000"},  {"12345", "12,345"}, {"1234567", "1,234,567"},
      {"2147483647", "2,147,483,647"},
  };
  for (const auto& [digits, grouped] : cases) EXPECT_EQ(GroupThousands(digits), grouped);
}

TEST(PrintRunSummaryTest, NoChangesUsesLinesForm) {
  StringConsole console;
  DefineList list;
  ASSERT_FALSE(list.AddDefine("UNUSED", "x"));
  PrintRunSummary(console, list, 1234);
  EXPECT_EQ(console.out(), "\n1,234 lines processed.\n\n");
}

TEST(PrintRunSummaryTest, ListsEveryEntryThatReplacedSomething) {
  StringConsole console;
  DefineList list;
  ASSERT_FALSE(list.AddDefine("A", "first"));
  ASSERT_FALSE(list.AddDefine("UNUSED", "x"));
  ASSERT_FALSE(list.AddDefine("A", "second"));
  ASSERT_FALSE(list.AddDefine("A_NAME_LONGER_THAN_TWENTY_FIVE", std::string(50, 'v')));
  list.RetireDefine("A");
  DefineEntry* e = list.head();
  e->Hits = 2;                    // retired, still listed
  e->Next->Next->Hits = 1000;     // retired by the undefine
  e->Next->Next->Next->Hits = 5;
  PrintRunSummary(console, list, 1000000);
  EXPECT_EQ(console.out(),
            "CHANGES\n~~~~~~~\n"
            "   2 x A                         --> first\n"
            "1000 x A                         --> second\n"
            "   5 x A_NAME_LONGER_THAN_TWENTY --> " + std::string(40, 'v') + "\n"
            "\n"
            "1,007 #define changes made in the 1,000,000 lines processed.\n\n");
}

// Every line as printf's "%4" PRId64 " x %-25.25s --> %.40s\n" writes it:
// counts of every width, names and values of every length around their
// places, some with a zero byte in them, and enough lines to fill several
// blocks of output.
TEST(PrintRunSummaryTest, LinesAsPrintfWritesThem) {
  const int64_t hits[] = {1, 7, 10, 99, 100, 105, 999, 1000, 1005, 1010, 9999, 10000, 123456, 98765432109};
  std::vector<std::string> texts;
  for (size_t length = 1; length <= 45; ++length) {
    std::string text;
    for (size_t i = 0; i < length; ++i) text += static_cast<char>('a' + (length + i) % 26);
    texts.push_back(text);
  }
  texts.push_back(std::string("zero\0byte", 9));
  texts.push_back(std::string("a name with a zero byte\0 after", 31));
  // A zero byte at every place of texts of the lengths names usually have.
  for (size_t length = 6; length <= 16; ++length) {
    for (size_t at = 0; at < length; ++at) {
      std::string text(length, 'z');
      text[at] = '\0';
      texts.push_back(text);
    }
  }
  StringConsole console;
  DefineList list;
  std::string expected = "CHANGES\n~~~~~~~\n";
  int64_t total = 0;
  size_t count = 0;
  for (int round = 0; round < 100; ++round) {
    for (size_t t = 0; t < texts.size(); ++t) {
      const std::string name = texts[t] + std::to_string(round);
      const std::string& value = texts[(t + static_cast<size_t>(round)) % texts.size()];
      ASSERT_FALSE(list.AddDefine(name, value));
      ++count;
    }
  }
  size_t i = 0;
  for (DefineEntry* e = list.head(); e != nullptr; e = e->Next, ++i) {
    // Every fifth one never replaced anything and is left out.
    e->Hits = i % 5 == 4 ? 0 : hits[i % std::size(hits)];
    if (e->Hits == 0) continue;
    total += e->Hits;
    char line[128];
    const int n = std::snprintf(line, sizeof line, "%4" PRId64 " x %-25.25s --> %.40s\n", e->Hits,
                                e->Name, e->Value);
    expected.append(line, static_cast<size_t>(n));
  }
  ASSERT_EQ(i, count);
  ASSERT_GT(expected.size(), size_t{3} << 16);
  // Appended piece by piece: GCC 12 at -O3 wrongly warns about "\n" + a
  // string.
  expected += '\n';
  expected += GroupThousands(std::to_string(total));
  expected += " #define changes made in the 10 lines processed.\n\n";
  PrintRunSummary(console, list, 10);
  EXPECT_EQ(console.out(), expected);
}

}  // namespace
}  // namespace marloven
