// SPDX-License-Identifier: MIT

#include "source/suss_check.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "platform/exit_codes.h"

namespace marloven {
namespace {

struct SussCase {
  const char* text;
  const char* reported;  // the operator named in the report, or null
};

// Pairs at either end, lone halves, halves in the wrong order and both
// operators on one line.
const SussCase kSussCases[] = {
    {"", nullptr},
    {"&", nullptr},
    {"!", nullptr},
    {"&&", "&&"},
    {"!=", "!="},
    {"a & & b", nullptr},
    {"a =! b", nullptr},
    {"a && b", "&&"},
    {"x = a&&", "&&"},
    {"if a != b", "!="},
    {"a !", nullptr},
    {"a &!= b", "!="},
    {"a !!= b", "!="},
    {"a &&& b", "&&"},
    {"a && b != c", "!="},
    {"a != b && c", "!="},
};

TEST(CheckSussTextTest, ReportsTheOperatorFound) {
  for (const SussCase& c : kSussCases) {
    std::string report;
    const int code = CheckSussText(false, 7, c.text, &report);
    if (c.reported == nullptr) {
      EXPECT_EQ(code, 0) << c.text;
      EXPECT_EQ(report, "") << c.text;
      continue;
    }
    EXPECT_EQ(code, kExitSussText) << c.text;
    EXPECT_NE(report.find(std::string("'") + c.reported + "' used in line 7"), std::string::npos)
        << c.text << ": " << report;
  }
}

TEST(CheckSussTextTest, ReportsTheLineFromItsFirstCharacter) {
  std::string report;
  CheckSussText(true, 12, " \t if a != b then nop", &report);
  EXPECT_EQ(report,
            "ERROR  : '!=' used in line 12 (did you mean '<>' or '\\=' etc?)\n"
            "         'if a != b then nop'\n");
}

// The search for the two operators against the plain one, on short lines
// of the bytes that matter, each in a buffer of its own size.
TEST(CheckSussTextTest, MatchesPlainSearchOnRandomLines) {
  std::mt19937 random(4711);
  const char alphabet[] = {'&', '!', '=', ' ', 'a'};
  for (int round = 0; round < 100000; ++round) {
    const size_t length = random() % 10;
    std::unique_ptr<char[]> text(new char[length]);
    for (size_t i = 0; i < length; ++i) text[i] = alphabet[random() % sizeof alphabet];
    const std::string_view line(text.get(), length);
    const bool expected = line.find("&&") != std::string_view::npos ||
                          line.find("!=") != std::string_view::npos;
    std::string report;
    ASSERT_EQ(CheckSussText(false, 1, line, &report) != 0, expected) << line;
  }
}

}  // namespace
}  // namespace marloven
