// SPDX-License-Identifier: MIT

#include "driver/run_summary.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace marloven
