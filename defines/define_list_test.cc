// SPDX-License-Identifier: MIT

#include "defines/define_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/console.h"

namespace marloven {
namespace {

struct Row {
  std::string name;
  std::string value;
  bool active;
};

std::vector<Row> Rows(const DefineList& list) {
  std::vector<Row> rows;
  for (const DefineEntry* e = list.head(); e != nullptr; e = e->Next) {
    rows.push_back({e->Name, e->Value, e->Active});
  }
  return rows;
}

bool operator==(const Row& a, const Row& b) {
  return a.name == b.name && a.value == b.value && a.active == b.active;
}

TEST(DefineListTest, RedefinitionRetiresEarlierEntries) {
  StringConsole console;
  DefineList list;
  ASSERT_TRUE(list.AddDefine("A", "1", console));
  ASSERT_TRUE(list.AddDefine("a", "lower", console));  // letter case matters
  ASSERT_TRUE(list.AddDefine("A", "2", console));
  ASSERT_TRUE(list.AddDefine("A", "3", console));
  const std::vector<Row> expected = {
      {"A", "1", false}, {"a", "lower", true}, {"A", "2", false}, {"A", "3", true}};
  EXPECT_EQ(Rows(list), expected);
  EXPECT_EQ(list.FindActive("A")->Value, std::string("3"));
  EXPECT_EQ(list.allocation_count(), 12);
  EXPECT_EQ(console.err(), "");
}

TEST(DefineListTest, RetireAndDefineAgain) {
  StringConsole console;
  DefineList list;
  ASSERT_TRUE(list.AddDefine("X", "1", console));
  ASSERT_TRUE(list.AddDefine("X", "2", console));
  list.RetireDefine("X");
  list.RetireDefine("X");        // already retired: nothing happens
  list.RetireDefine("UNKNOWN");  // never defined: nothing happens
  EXPECT_EQ(list.FindActive("X"), nullptr);
  EXPECT_FALSE(list.has_active());
  ASSERT_TRUE(list.AddDefine("Y", "y", console));
  ASSERT_TRUE(list.AddDefine("X", "3", console));
  const std::vector<Row> expected = {
      {"X", "1", false}, {"X", "2", false}, {"Y", "y", true}, {"X", "3", true}};
  EXPECT_EQ(Rows(list), expected);
}

TEST(DefineListTest, FailedRequestReportsItsNumberAndSize) {
  struct Case {
    long fail_at;
    const char* message;
  };
  // Three requests a definition: the entry, the name plus one, the value
  // plus one.
  const std::string entry_size = std::to_string(sizeof(DefineEntry));
  const Case cases[] = {
      {1, "1 failed trying to allocate %E bytes"},
      {2, "2 failed trying to allocate 5 bytes"},
      {3, "3 failed trying to allocate 6 bytes"},
      {6, "6 failed trying to allocate 3 bytes"},
  };
  for (const Case& c : cases) {
    StringConsole console;
    DefineList list;
    list.FailAllocationNumber(c.fail_at);
    bool first = list.AddDefine("NAME", "VALUE", console);
    bool second = first && list.AddDefine("NM", "VL", console);
    EXPECT_FALSE(second);
    std::string detail = c.message;
    if (size_t at = detail.find("%E"); at != std::string::npos) detail.replace(at, 2, entry_size);
    EXPECT_EQ(console.err(), "ERROR: malloc() #" + detail + " of memory.\a\n") << c.fail_at;
  }
}

// The values of the entries above `after` whose names occur in `text`.
std::vector<std::string> Occurring(const DefineList& list, std::string_view text, uint64_t after) {
  std::vector<DefineEntry*> found;
  list.CollectOccurring(text, 0, text.size(), after, &found);
  std::vector<std::string> values;
  for (const DefineEntry* e : found) values.emplace_back(e->value());
  std::sort(values.begin(), values.end());
  return values;
}

TEST(DefineListTest, CollectsOccurringActiveNames) {
  StringConsole console;
  DefineList list;
  ASSERT_TRUE(list.AddDefine("LONGNAME", "1", console));  // order 1
  ASSERT_TRUE(list.AddDefine("NAME", "2", console));      // order 2
  ASSERT_TRUE(list.AddDefine("N", "3", console));         // order 3
  ASSERT_TRUE(list.AddDefine("ZZ", "4", console));        // order 4
  using V = std::vector<std::string>;
  EXPECT_EQ(Occurring(list, "a NAME b", 0), (V{"2", "3"}));
  EXPECT_EQ(Occurring(list, "a NAME b", 2), (V{"3"}));
  EXPECT_EQ(Occurring(list, "a NAME b", 3), V{});
  EXPECT_EQ(Occurring(list, "xLONGNAMEx ZZ", 0), (V{"1", "2", "3", "3", "4"}));
  EXPECT_EQ(Occurring(list, "Z", 0), V{});
  list.RetireDefine("NAME");
  EXPECT_EQ(Occurring(list, "a NAME b", 0), (V{"3"}));
  // Windows: only names starting inside [from, to) count.
  std::vector<DefineEntry*> found;
  list.CollectOccurring("ZZ LONGNAME", 1, 4, 0, &found);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->value(), "1");
}

}  // namespace
}  // namespace marloven
