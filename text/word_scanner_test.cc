// SPDX-License-Identifier: MIT

#include "text/word_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace marloven {
namespace {

// Checks the word readers against one table of texts, then at the length limit, at every word end
// around the eight-byte blocks, and over several words in a row. The table runs twice, once
// through GetWord and once through the two view functions, so a new row tests all three. Rows with
// a negative code expect an empty word and a cursor still at 0.
struct WordCase {
  const char* name;
  std::string text;
  int expected;
  std::string word;    // expected word
  size_t cursor;       // expected cursor after the call
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const WordCase& c, std::ostream* os) { *os << c.name; }


// Cursors count source characters, not decoded ones: in PlainThenSecond two blanks, five letters
// and three blanks make 10, and in Escapes the sixteen characters between and including the quotes
// decode to eight. DoubledApostrophes fails because the second apostrophe closes the word and the
// third is not white space.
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
  // Starts non-empty so that a failing call which forgets to clear it is noticed.
  std::string out = "stale";
  size_t cursor = 0;
  EXPECT_EQ(GetWord(&out, kWordMaxLen, c.text, &cursor), c.expected);
  EXPECT_EQ(out, c.word);
  EXPECT_EQ(cursor, c.cursor);
}

// The same word without a copy: a plain word viewed in the text, a quoted
// one in the storage.
TEST_P(GetWordTest, ViewCases) {
  const WordCase& c = GetParam();
  std::string storage = "stale";
  std::string_view word = "stale";
  size_t cursor = 0;
  EXPECT_EQ(GetWordView(&word, &storage, kWordMaxLen, c.text, &cursor), c.expected);
  EXPECT_EQ(word, c.word);
  EXPECT_EQ(cursor, c.cursor);
  if (c.expected == WORD_PLAIN) {
    // Both bounds together show that the view lies inside the text itself; equal characters alone
    // would also pass for a copy in the storage.
    EXPECT_GE(word.data(), c.text.data());
    EXPECT_LE(word.data() + word.size(), c.text.data() + c.text.size());
  }
  // The out-of-line reading, for every word.
  std::string any_storage;
  // Fresh variables, so that nothing left by the inline reading can make this one pass.
  std::string_view any_word = "stale";
  size_t any_cursor = 0;
  EXPECT_EQ(GetAnyWordView(&any_word, &any_storage, kWordMaxLen, c.text, &any_cursor),
            c.expected);
  EXPECT_EQ(any_word, c.word);
  EXPECT_EQ(any_cursor, c.cursor);
}

// The row names become part of the test names, so each must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Text, GetWordTest, testing::ValuesIn(kWordCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GetWordLimitTest, PlainWordOfMaxLengthFits) {
  std::string text(2000, 'x');
  std::string out;
  size_t cursor = 0;
  EXPECT_EQ(GetWord(&out, kWordMaxLen, text, &cursor), WORD_PLAIN);
  EXPECT_EQ(out.size(), 2000u);
  text += 'x';
  // The successful call left the cursor at 2000, so it has to go back to the start for the longer
  // text.
  cursor = 0;
  EXPECT_EQ(GetWord(&out, kWordMaxLen, text, &cursor), WORD_TOO_LONG);
  // `out` still held the 2,000 characters of the first call, so this also shows that a refusal
  // clears it.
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
  // The 2001st letter is refused before the closing quote is reached.
  text = "\"" + std::string(2001, 'x') + "\"";
  cursor = 0;
  EXPECT_EQ(GetWord(&out, kWordMaxLen, text, &cursor), WORD_TOO_LONG);
  EXPECT_EQ(cursor, 0u);
}

// A plain word is scanned eight bytes at a time: its end is found at every
// place in a block of eight, also after bytes below the blank that are not
// white space and bytes above 127.
TEST(GetWordLimitTest, PlainWordEndsAtEveryPlace) {
  // "!" is the lowest byte the block scan passes over; "\f", "\v" and "\x01" stop it and leave the
  // rest to the single-byte loop, which must not end the word at them. "\x80" and "\xFF" have the
  // high bit set, the bit the block test works with.
  const std::string fillers[] = {"x", "\f", "\v", "\x01", "\x80", "\xFF", "!"};
  const char ends[] = {' ', '\t', '\n', '\r'};
  for (const std::string& filler : fillers) {
    // Twenty covers two whole blocks and four bytes more.
    for (size_t length = 1; length <= 20; ++length) {
      for (char end : ends) {
        std::string word;
        while (word.size() < length) word += filler;
        word.resize(length);
        word[0] = 'w';
        const std::string text = word + end + "next";
        for (const bool view : {false, true}) {
          std::string out;
          std::string_view seen;
          size_t cursor = 0;
          const int result = view ? GetWordView(&seen, &out, kWordMaxLen, text, &cursor)
                                  : GetWord(&out, kWordMaxLen, text, &cursor);
          // GetWord fills `out` and not `seen`; viewing it here lets both readings share the
          // checks below.
          if (!view) seen = out;
          EXPECT_EQ(result, WORD_PLAIN) << length;
          EXPECT_EQ(seen, word) << length;
          // One past the word: the single white-space character is skipped and the cursor stands
          // on "next".
          EXPECT_EQ(cursor, length + 1) << length;
        }
        // At the end of the text.
        std::string_view seen;
        std::string storage;
        size_t cursor = 0;
        // With nothing after the word, the scan has to stop at the size of the text, and the
        // cursor ends there too.
        EXPECT_EQ(GetWordView(&seen, &storage, kWordMaxLen, word, &cursor), WORD_PLAIN);
        EXPECT_EQ(seen, word);
        EXPECT_EQ(cursor, length);
      }
    }
  }
}

// Each call starts where the last one left the cursor, which is why it is not reset in between.
TEST(GetWordSequenceTest, CursorWalksAllWords) {
  const std::string text = "#define \"my name\" value with blanks";
  size_t cursor = 0;
  std::string word;
  ASSERT_EQ(GetWord(&word, kWordMaxLen, text, &cursor), WORD_PLAIN);
  EXPECT_EQ(word, "#define");
  ASSERT_EQ(GetWord(&word, kWordMaxLen, text, &cursor), WORD_QUOTED);
  EXPECT_EQ(word, "my name");
  // "#define" and its blank bring the cursor to 8, the nine characters of the quoted word and the
  // next blank to 18, where "value" starts.
  EXPECT_EQ(text.substr(cursor), "value with blanks");
}

}  // namespace
}  // namespace marloven
