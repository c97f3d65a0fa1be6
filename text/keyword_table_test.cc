// SPDX-License-Identifier: MIT

#include "text/keyword_table.h"

#include <gtest/gtest.h>

namespace marloven {
namespace {

constexpr KeywordEntry kTable[] = {
    {"#define", 1, 'I'},
    {"Exact", 2, 'S'},
    {"exact", 3, 'I'},
    {"\xC4pfel", 4, 'I'},
    {nullptr, 0, 'I'},
};

struct LookupCase {
  const char* name;
  const char* word;
  int expected;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }


constexpr LookupCase kLookupCases[] = {
    {"Empty", "", KEY_EMPTY},
    {"ExactCase", "#define", 1},
    {"FoldedCase", "#DeFiNe", 1},
    {"PrefixOnly", "#def", KEY_NOT_FOUND},
    {"LongerWord", "#defines", KEY_NOT_FOUND},
    {"StrictRowMatchesExactly", "Exact", 2},
    // The strict row does not match another case; the later row does.
    {"StrictRowSkipped", "EXACT", 3},
    {"HighBytesCompareAsTheyAre", "\xC4PFEL", 4},
    {"HighBytesNotFolded", "\xE4pfel", KEY_NOT_FOUND},
};

class LookupTest : public testing::TestWithParam<LookupCase> {};

TEST_P(LookupTest, FindsCode) {
  EXPECT_EQ(LookupKeyword(GetParam().word, kTable), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Text, LookupTest, testing::ValuesIn(kLookupCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace marloven
