// SPDX-License-Identifier: MIT

#include "source/line_cleanup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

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

// The one-pass removal as it was written before the pass that copies into
// a buffer of its own, kept to compare with: it compacts the text in place
// and cuts it at its first ";;" again once anything was removed.
size_t ReferenceFindPair(const std::string& s, size_t from, char first, char second) {
  while (from + 1 < s.size()) {
    const size_t at = s.find(first, from);
    if (at == std::string::npos || at + 1 >= s.size()) return std::string::npos;
    if (s[at + 1] == second) return at;
    from = at + 1;
  }
  return std::string::npos;
}

bool ReferenceOnePassRemoval(std::string* text, CommentJoins* joins) {
  std::string& s = *text;
  const size_t size = s.size();
  size_t write = 0;
  size_t read = 0;
  bool removed = false;
  joins->count = 0;
  joins->more = false;
  while (read < size) {
    size_t close_from;
    const bool joined = write > 0 && s[write - 1] == '/' && s[read] == '*';
    size_t open = std::string::npos;
    if (joined) {
      close_from = read + 1;
    } else {
      open = ReferenceFindPair(s, read, '/', '*');
      if (open == std::string::npos) break;
      close_from = open + 2;
    }
    const size_t close = ReferenceFindPair(s, close_from, '*', '/');
    if (close == std::string::npos) break;
    if (joined) {
      --write;
    } else {
      if (write != read) std::memmove(s.data() + write, s.data() + read, open - read);
      write += open - read;
    }
    read = close + 2;
    removed = true;
    if (joins->count < CommentJoins::kMax) {
      joins->at[joins->count++] = write;
    } else {
      joins->more = true;
    }
  }
  if (!removed) return false;
  if (read < size) std::memmove(s.data() + write, s.data() + read, size - read);
  s.resize(write + (size - read));
  CutAndTrimRight(&s, kRemarkMarker);
  return true;
}

// The literal removal again, keeping for each byte left its place in the
// input (where two bytes stand side by side that did not before, a removal
// joined them), and telling whether a removal made an opening or a ";;".
struct LiteralRun {
  std::vector<size_t> places;
  bool opening_made = false;
  bool cut_made = false;
};

LiteralRun LiteralPlacesLeft(const std::string& input) {
  LiteralRun run;
  std::string text = input;
  run.places.resize(input.size());
  for (size_t i = 0; i < input.size(); ++i) run.places[i] = i;
  bool removed = false;
  for (;;) {
    const size_t open = text.find("/*");
    if (open == std::string::npos) break;
    const size_t close = text.find("*/", open + 2);
    if (close == std::string::npos) break;
    text.erase(open, close + 2 - open);
    run.places.erase(run.places.begin() + static_cast<long>(open),
                     run.places.begin() + static_cast<long>(close + 2));
    if (open > 0 && open < text.size() && text[open - 1] == '/' && text[open] == '*') {
      run.opening_made = true;
    }
    removed = true;
  }
  if (removed) {
    run.cut_made = text.find(kRemarkMarker) != std::string::npos;
    CutAndTrimRight(&text, kRemarkMarker);
    run.places.resize(text.size());
  }
  return run;
}

bool HoldsOperator(std::string_view text) {
  return text.find("&&") != std::string_view::npos || text.find("!=") != std::string_view::npos;
}

// The places of `joins` that lie within a line of `size` bytes.
std::vector<size_t> JoinsWithin(const CommentJoins& joins, size_t size) {
  std::vector<size_t> within;
  for (size_t j = 0; j < joins.count; ++j) {
    if (joins.at[j] > 0 && joins.at[j] < size) within.push_back(joins.at[j]);
  }
  std::sort(within.begin(), within.end());
  within.erase(std::unique(within.begin(), within.end()), within.end());
  return within;
}

// A line of random pieces, mostly those that make comments, remarks and
// operators, cut at its first ";;" and trimmed as a line read is.
std::string RandomCutLine(std::mt19937& random, size_t max_pieces) {
  static constexpr std::string_view kPieces[] = {
      "/*", "*/", "/**/", "/* c */", "/", "*", " ", "a", "b", ";", "&", "!", "=", "\t", "&&"};
  std::string line;
  const size_t pieces = random() % (max_pieces + 1);
  for (size_t i = 0; i < pieces; ++i) line += kPieces[random() % std::size(kPieces)];
  CutAndTrimRight(&line, kRemarkMarker);
  return line;
}

// Taking comments out of a line cut at its first ";;", against the pass
// it replaces and the literal algorithm: the same line, the same places
// joined within it, every place where bytes came together among them, and
// an operator told exactly when one was made. Every way through is taken
// many times.
TEST(TakeOutCommentsTest, MatchesEarlierPassOnRandomCutLines) {
  std::mt19937 random(4711);
  std::string scratch;
  long kept_beginning = 0, copied = 0, cut_made = 0, opening_made = 0, many = 0, made = 0;
  for (int round = 0; round < 300000; ++round) {
    const std::string line = RandomCutLine(random, round % 4 == 0 ? 60 : 16);
    std::string reference = line;
    CommentJoins reference_joins;
    const bool reference_removed = ReferenceOnePassRemoval(&reference, &reference_joins);

    // The scratch buffer is exactly as long as the line, and past it
    // nothing may be written (the sanitizers see that).
    std::unique_ptr<char[]> buffer(new char[line.size() + 1]);
    std::string_view result;
    CommentJoins joins;
    const size_t open = line.find("/*");
    if (open == std::string::npos) {
      ASSERT_FALSE(reference_removed);
      continue;
    }
    // The first closing, when the caller knows it, or 0.
    const size_t close = line.find("*/", open + 2);
    const size_t known_close = close != std::string::npos && round % 2 == 0 ? close : 0;
    const bool removed =
        TakeOutComments(line, open, known_close, buffer.get(), &result, &joins);
    ASSERT_EQ(removed, reference_removed) << "[" << line << "]";
    if (!removed) continue;
    ASSERT_EQ(result, reference) << "[" << line << "]";
    if (result.data() == line.data()) {
      ++kept_beginning;
    } else {
      ASSERT_TRUE(result.data() == buffer.get() || result.empty()) << "[" << line << "]";
      ++copied;
    }
    if (!reference_joins.more) {
      ASSERT_FALSE(joins.more) << "[" << line << "]";
      ASSERT_EQ(JoinsWithin(joins, result.size()), JoinsWithin(reference_joins, result.size()))
          << "[" << line << "]";
    }
    const LiteralRun literal = LiteralPlacesLeft(line);
    if (joins.more) {
      ++many;
    } else {
      ASSERT_EQ(literal.places.size(), result.size());
      const std::vector<size_t> listed = JoinsWithin(joins, result.size());
      for (size_t i = 1; i < literal.places.size(); ++i) {
        if (literal.places[i] == literal.places[i - 1] + 1) continue;
        ASSERT_TRUE(std::binary_search(listed.begin(), listed.end(), i))
            << "[" << line << "] at " << i;
      }
    }
    if (!HoldsOperator(line)) {
      ASSERT_EQ(joins.operator_pair, HoldsOperator(result)) << "[" << line << "]";
    }
    if (joins.operator_pair) ++made;
    if (literal.cut_made) ++cut_made;
    if (literal.opening_made) ++opening_made;
  }
  EXPECT_GT(kept_beginning, 1000);
  EXPECT_GT(copied, 1000);
  EXPECT_GT(cut_made, 1000);
  EXPECT_GT(opening_made, 1000);
  EXPECT_GT(many, 1000);
  EXPECT_GT(made, 1000);
}

// On any text, ";;" of its own included, the removal that keeps its text
// in place gives what the earlier pass gave.
TEST(RemoveInlineCommentsTest, MatchesEarlierPassOnRandomLines) {
  std::mt19937 random(815);
  static constexpr char kAlphabet[] = {'/', '*', ' ', 'a', ';', '&', '='};
  for (int round = 0; round < 100000; ++round) {
    std::string line;
    const size_t length = random() % 40;
    for (size_t i = 0; i < length; ++i) line += kAlphabet[random() % sizeof kAlphabet];
    std::string fast = line;
    std::string reference = line;
    CommentJoins joins, reference_joins;
    ASSERT_EQ(RemoveInlineComments(&fast, &joins),
              ReferenceOnePassRemoval(&reference, &reference_joins))
        << "[" << line << "]";
    ASSERT_EQ(fast, reference) << "[" << line << "]";
  }
}

}  // namespace
}  // namespace marloven
