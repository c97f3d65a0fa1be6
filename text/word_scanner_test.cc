// SPDX-License-Identifier: MIT

#include "text/word_scanner.h"

#include <gtest/gtest.h>

#include <string>

namespace marloven {
namespace {

struct WordCase {
  const char* name;
  std::string text;
  int expected;
  std::string word;    // expected word
  size_t cursor;       // expected cursor after the call
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const WordCase& c, std::ostream* os) { *os << c.name; }


const WordCase kWordCases[] = {
    {"EmptyText", "", WORD_NONE, "", 0},
    {"BlanksOnly", " \t  ", WORD_NONE, "", 0},
    {"PlainThenSecond", "  alpha   beta", WORD_PLAIN, "alpha", 10},
    {"PlainAtEnd", "alpha", WORD_PLAIN, "alpha", 5},
    {"DoubleQuotedWithBlank", "\"two words\" rest", WORD_QUOTED, "two words", 12},
    {"ApostropheQuoted", "'a b'", WORD_QUOTED, "a b", 5},
    {"Escapes", "\"a\\n\\r\\t\\\"\\'\\\\z\"", WORD_QUOTED, "a\n\r\t\"'\\z", 16},
    {"OtherQuoteIsLetter", "\"it's\"", WORD_QUOTED, "it's", 6},
    {"BadEscape", "\"c:\\dir\"", WORD_BAD_ESCAPE, "", 0},
    {"Unterminated", "\"open", WORD_UNTERMINATED, "", 0},
    {"LoneBackslashAtEnd", "\"open\\", WORD_UNTERMINATED, "", 0},
    {"QuoteFollowedByLetter", "\"a\"b", WORD_BAD_END, "", 0},
    {"DoubledApostrophes", "'it''s'", WORD_BAD_END, "", 0},
    {"EmptyQuoted", "\"\" x", WORD_QUOTED, "", 3},
    {"EmptyQuotedAtEnd", "''", WORD_QUOTED, "", 2},
    {"QuoteInsidePlainWord", "don't stop", WORD_PLAIN, "don't", 6},
    {"BackslashInPlainWord", "c:\\dir\\file.rxs", WORD_PLAIN, "c:\\dir\\file.rxs", 15},
    {"TabAndCrEndWords", "a\tb", WORD_PLAIN, "a", 2},
    {"FormFeedIsNotWhiteSpace", "a\fb c", WORD_PLAIN, "a\fb", 4},
};

class GetWordTest : public testing::TestWithParam<WordCase> {};

TEST_P(GetWordTest, Cases) {
  const WordCase& c = GetParam();
  std::string out = "stale";
  size_t cursor = 0;
  EXPECT_EQ(GetWord(&out, kWordMaxLen, c.text, &cursor), c.expected);
  EXPECT_EQ(out, c.word);
  EXPECT_EQ(cursor, c.cursor);
}

INSTANTIATE_TEST_SUITE_P(Text, GetWordTest, testing::ValuesIn(kWordCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GetWordLimitTest, PlainWordOfMaxLengthFits) {
  std::string text(2000, 'x');
  std::string out;
  size_t cursor = 0;
  EXPECT_EQ(GetWord(&out, kWordMaxLen, text, &cursor), WORD_PLAIN);
  EXPECT_EQ(out.size(), 2000u);
  text += 'x';
  cursor = 0;
  EXPECT_EQ(GetWord(&out, kWordMaxLen, text, &cursor), WORD_TOO_LONG);
  EXPECT_EQ(out, "");
  EXPECT_EQ(cursor, 0u);
}

TEST(GetWordLimitTest, QuotedLimitCountsStoredCharacters) {
  // 1,999 letters and one escape pair store 2,000 characters: it fits.
  std::string text = "\"" + std::string(1999, 'x') + "\\n\"";
  std::string out;
  size_t cursor = 0;
  EXPECT_EQ(GetWord(&out, kWordMaxLen, text, &cursor), WORD_QUOTED);
  EXPECT_EQ(out.size(), 2000u);
  text = "\"" + std::string(2001, 'x') + "\"";
  cursor = 0;
  EXPECT_EQ(GetWord(&out, kWordMaxLen, text, &cursor), WORD_TOO_LONG);
  EXPECT_EQ(cursor, 0u);
}

TEST(GetWordSequenceTest, CursorWalksAllWords) {
  const std::string text = "#define \"my name\" value with blanks";
  size_t cursor = 0;
  std::string word;
  ASSERT_EQ(GetWord(&word, kWordMaxLen, text, &cursor), WORD_PLAIN);
  EXPECT_EQ(word, "#define");
  ASSERT_EQ(GetWord(&word, kWordMaxLen, text, &cursor), WORD_QUOTED);
  EXPECT_EQ(word, "my name");
  EXPECT_EQ(text.substr(cursor), "value with blanks");
}

}  // namespace
}  // namespace marloven
