// SPDX-License-Identifier: MIT

#include "source/line_cleanup.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "text/white_space.h"

namespace marloven {
namespace {

struct CleanupCase {
  const char* name;
  const char* input;
  const char* expected;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const CleanupCase& c, std::ostream* os) { *os << c.name; }


constexpr CleanupCase kCutCases[] = {
    {"NoMarker", "say 1   ", "say 1"},
    {"MarkerCutsRest", "x = 1   ;; set x", "x = 1"},
    {"LeadingMarker", ";;all remark", ""},
    {"OnlyWhiteSpace", " \t \r", ""},
    {"CrLfEnd", "x = 1\r\n", "x = 1"},
    {"FirstMarkerWins", "a;;b;;c", "a"},
    {"SingleSemicolonKept", "a; b;", "a; b;"},
    {"MarkerInsideLiteral", "say 'a;;b'", "say 'a"},
    {"FormFeedKept", "a\f", "a\f"},
    {"Empty", "", ""},
};

constexpr CleanupCase kCommentCases[] = {
    {"TrailingComment", "x = 1   /* one */", "x = 1"},
    {"TwoComments", "a /* 1 */ b /* 2 */ c", "a  b  c"},
    {"UnclosedLeftAlone", "a /* open", "a /* open"},
    {"StarOfOpenerIsNotCloser", "a /*/ b", "a /*/ b"},
    {"SlashAfterOpenerThenCloser", "a /*/ b */c", "a c"},
    {"NestedLosesThroughFirstCloser", "a /* x /* y */ z */ w", "a  z */ w"},
    {"InsideLiteral", "say '/* hi */'", "say ''"},
    {"JoinedSemicolonsCut", "a ;/* c */; b", "a"},
    {"OnlyComment", "  /* all */  ", ""},
    {"NoComment", "say 1  ", "say 1  "},
    {"JoinedOpener", "a //*x*/* b */ c", "a  c"},
    {"AdjacentComments", "/*a*//*b*/x", "x"},
};

class CutTest : public testing::TestWithParam<CleanupCase> {};
class CommentTest : public testing::TestWithParam<CleanupCase> {};

TEST_P(CutTest, Cuts) {
  std::string text = GetParam().input;
  CutAndTrimRight(&text, kRemarkMarker);
  EXPECT_EQ(text, GetParam().expected);
}

TEST_P(CommentTest, Removes) {
  std::string text = GetParam().input;
  RemoveInlineComments(&text);
  EXPECT_EQ(text, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Source, CutTest, testing::ValuesIn(kCutCases),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Source, CommentTest, testing::ValuesIn(kCommentCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CutAndTrimRightTest, WithoutMarkerOnlyTrims) {
  std::string text = "a;; b  \n";
  CutAndTrimRight(&text, "");
  EXPECT_EQ(text, "a;; b");
}

// The cut at markers of every length the code treats apart, against the
// plain search.
TEST(CutAndTrimRightTest, MatchesPlainCutOnRandomLines) {
  std::mt19937 random(2024);
  const char alphabet[] = {';', '*', '/', ' ', 'a', '\t'};
  const std::string_view markers[] = {"", ";", ";;", "*/", ";*/"};
  for (int round = 0; round < 50000; ++round) {
    std::string line;
    const int length = static_cast<int>(random() % 16);
    for (int i = 0; i < length; ++i) line += alphabet[random() % sizeof alphabet];
    for (std::string_view marker : markers) {
      std::string expected = line;
      if (!marker.empty()) expected = expected.substr(0, expected.find(marker));
      while (!expected.empty() && std::string_view(" \t\n\r").find(expected.back()) !=
                                      std::string_view::npos) {
        expected.pop_back();
      }
      std::string cut = line;
      CutAndTrimRight(&cut, marker);
      ASSERT_EQ(cut, expected) << "input: [" << line << "], marker [" << marker << "]";
    }
  }
}

TEST(IsWhiteSpaceTest, HoldsExactlyFourBytes) {
  for (int c = 0; c < 256; ++c) {
    const bool expected = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    EXPECT_EQ(IsWhiteSpace(static_cast<char>(c)), expected) << c;
    EXPECT_EQ(IsWhiteSpaceInRun(static_cast<char>(c)), expected) << c;
  }
}

// White space of every length, mostly blanks, then any bytes, so that
// the end of the indent falls at every offset of the words of eight bytes;
// each line in a buffer of its own size.
TEST(SkipIndentTest, MatchesSkipWhiteSpace) {
  std::mt19937 random(99);
  const char indent[] = {' ', ' ', ' ', ' ', ' ', ' ', '\t', '\n', '\r'};
  const char alphabet[] = {' ', '\t', '\f', '\v', 'a', '!', '\0', '\x80', '\xa0'};
  for (int round = 0; round < 100000; ++round) {
    const size_t indent_length = random() % 30;
    const size_t length = indent_length + random() % 10;
    std::unique_ptr<char[]> text(new char[length]);
    for (size_t i = 0; i < length; ++i) {
      text[i] = i < indent_length ? indent[random() % sizeof indent]
                                  : alphabet[random() % sizeof alphabet];
    }
    const std::string_view line(text.get(), length);
    ASSERT_EQ(SkipIndent(line), SkipWhiteSpace(line)) << "[" << line << "]";
  }
}

TEST(SkipWhiteSpaceTest, FindsFirstOtherCharacter) {
  EXPECT_EQ(SkipWhiteSpace(""), 0u);
  EXPECT_EQ(SkipWhiteSpace(" \t "), 3u);
  EXPECT_EQ(SkipWhiteSpace(" \t\r\nx"), 4u);
  EXPECT_EQ(SkipWhiteSpace("\fx"), 0u);
}

// The comment removal restarts from the start of the line after every
// removal; this is that algorithm written out literally, to check the
// one-pass version against.
void LiteralRemoveInlineComments(std::string* text) {
  bool removed = false;
  for (;;) {
    size_t open = text->find("/*");
    if (open == std::string::npos) break;
    size_t close = text->find("*/", open + 2);
    if (close == std::string::npos) break;
    text->erase(open, close + 2 - open);
    removed = true;
  }
  if (removed) CutAndTrimRight(text, kRemarkMarker);
}

TEST(RemoveInlineCommentsTest, MatchesLiteralAlgorithmOnRandomLines) {
  std::mt19937 random(12345);
  const char alphabet[] = {'/', '*', ' ', 'a', ';', '\t'};
  for (int round = 0; round < 200000; ++round) {
    std::string line;
    const int length = static_cast<int>(random() % 24);
    for (int i = 0; i < length; ++i) line += alphabet[random() % sizeof alphabet];
    std::string fast = line;
    std::string literal = line;
    RemoveInlineComments(&fast);
    LiteralRemoveInlineComments(&literal);
    ASSERT_EQ(fast, literal) << "input: [" << line << "]";
  }
}

}  // namespace
}  // namespace marloven
