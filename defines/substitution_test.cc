// SPDX-License-Identifier: MIT

#include "defines/substitution.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "defines/define_list.h"
#include "defines/version.h"

namespace marloven {
namespace {

struct ReplaceCase {
  const char* name;
  const char* line;
  const char* find;
  const char* replacement;
  const char* expected;
  long count;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }


constexpr ReplaceCase kReplaceCases[] = {
    {"InsideWordAndLiteral", "xNAMEx 'NAME'", "NAME", "v", "xvx 'v'", 2},
    {"CaseSensitive", "name Name NAME", "NAME", "v", "name Name v", 1},
    {"NonOverlapping", "aaa", "aa", "b", "ba", 1},
    {"ReplacementNotRescanned", "a", "a", "aa", "aa", 1},
    {"NotFound", "hello", "xyz", "v", "hello", 0},
    {"WholeLine", "ab", "ab", "", "", 1},
};

class ReplaceAllTest : public testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceAllTest, Replaces) {
  const ReplaceCase& c = GetParam();
  Substituter substituter(1 << 20);
  std::string line = c.line;
  EXPECT_EQ(substituter.ReplaceAll(&line, c.find, c.replacement), c.count);
  EXPECT_EQ(line, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Defines, ReplaceAllTest, testing::ValuesIn(kReplaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReplaceAllTest, RefusesToGrowPastBound) {
  Substituter substituter(10);
  std::string line = "aaaa";
  EXPECT_EQ(substituter.ReplaceAll(&line, "a", "xyz"), -1);
  EXPECT_EQ(line, "aaaa");
  EXPECT_EQ(substituter.ReplaceAll(&line, "aa", "xyz"), 2);
  EXPECT_EQ(line, "xyzxyz");
}

BuiltinTexts SampleTexts() {
  BuiltinTexts t;
  t.DateText = "22/12/126";
  t.TimeText = "10:55a";
  t.TimeVersionText = "221226.1055";
  t.OutputPath = "OUT/PROG.CMD";
  t.OutputBaseName = "PROG.CMD";
  t.BuiltAtText = "Tue Dec 22 2026 10:55:33AM";
  t.InputPath = "MAIN.RXS";
  return t;
}

TEST(ApplySubstitutionsTest, BuiltinSymbols) {
  DefineList defines;
  Substituter substituter(1 << 20);
  const BuiltinTexts texts = SampleTexts();
  const LinePlace place{"LIB/UTIL.RXS", "UTIL.RXS", 12, 40};
  std::string line =
      "{DateDDMMYY}|{Time}|{TimeVersion}|{__FILE__}|{__file__}|{__LINE__}|{__OFILE__}|"
      "{__ofile__}|{__OLINE__}|{BuiltAt}|{MarlovenVersion}|{__IFILE__}|{__line__}";
  ASSERT_TRUE(substituter.ApplySubstitutions(&line, defines, texts, place));
  EXPECT_EQ(line,
            "22/12/126|10:55a|221226.1055|LIB/UTIL.RXS|UTIL.RXS|12|OUT/PROG.CMD|PROG.CMD|40|"
            "Tue Dec 22 2026 10:55:33AM|" + std::string(kProgramVersion) + "|MAIN.RXS|{__line__}");
}

TEST(ApplySubstitutionsTest, DefinitionOrderDecidesChains) {
  const BuiltinTexts texts = SampleTexts();
  const LinePlace place{"F", "F", 7, 9};
  {
    // A made first, its value holding B: B's turn comes later.
    DefineList defines;
    Substituter substituter(1 << 20);
    ASSERT_FALSE(defines.AddDefine("A", "<B>"));
    ASSERT_FALSE(defines.AddDefine("B", "bee {__LINE__}"));
    std::string line = "A A";
    ASSERT_TRUE(substituter.ApplySubstitutions(&line, defines, texts, place));
    EXPECT_EQ(line, "<bee 7> <bee 7>");
    EXPECT_EQ(defines.head()->Hits, 2);
    EXPECT_EQ(defines.head()->Next->Hits, 2);
  }
  {
    // B made first: when A brings B in, B's turn is over.
    DefineList defines;
    Substituter substituter(1 << 20);
    ASSERT_FALSE(defines.AddDefine("B", "bee"));
    ASSERT_FALSE(defines.AddDefine("A", "<B>"));
    std::string line = "A";
    ASSERT_TRUE(substituter.ApplySubstitutions(&line, defines, texts, place));
    EXPECT_EQ(line, "<B>");
    EXPECT_EQ(defines.head()->Hits, 0);
  }
  {
    // A definition named like a built-in symbol replaces it first.
    DefineList defines;
    Substituter substituter(1 << 20);
    ASSERT_FALSE(defines.AddDefine("{__LINE__}", "mine"));
    std::string line = "{__LINE__}";
    ASSERT_TRUE(substituter.ApplySubstitutions(&line, defines, texts, place));
    EXPECT_EQ(line, "mine");
  }
}

// Every active definition tried in creation order, each on the result of
// the earlier ones, then the built-in symbols: the algorithm written out
// literally, to check the indexed version against.
std::string LiteralApply(std::string line, DefineList& defines, const BuiltinTexts& texts,
                         const LinePlace& place, std::vector<int64_t>* hits) {
  Substituter plain(1 << 24);
  for (DefineEntry* e = defines.head(); e != nullptr; e = e->Next) {
    hits->push_back(e->Active ? plain.ReplaceAll(&line, e->name(), e->value()) : 0);
  }
  const std::string line_number = std::to_string(place.line_number);
  const std::string output_line = std::to_string(place.output_line);
  const std::string_view builtins[][2] = {
      {"{DateDDMMYY}", texts.DateText},
      {"{Time}", texts.TimeText},
      {"{TimeVersion}", texts.TimeVersionText},
      {"{__FILE__}", place.path},
      {"{__file__}", place.base_name},
      {"{__LINE__}", line_number},
      {"{__OFILE__}", texts.OutputPath},
      {"{__ofile__}", texts.OutputBaseName},
      {"{__OLINE__}", output_line},
      {"{BuiltAt}", texts.BuiltAtText},
      {"{MarlovenVersion}", kProgramVersion},
      {"{__IFILE__}", texts.InputPath},
  };
  for (const auto& builtin : builtins) plain.ReplaceAll(&line, builtin[0], builtin[1]);
  return line;
}

// Random definitions, retirements and lines, interleaved so that lines are
// searched both right after the names were indexed anew and while new names
// wait in the trie of recent ones. Texts are made of single bytes and of
// pieces of built-in symbols, so that replacements can overlap, make and
// break names and symbols; file names can hold symbols too.
TEST(ApplySubstitutionsTest, MatchesLiteralAlgorithmOnRandomDefinitions) {
  std::mt19937 random(2026);
  const BuiltinTexts texts = SampleTexts();
  const std::vector<std::string> pieces = {
      "a", "b", "A", "B", "{", "}", "_", " ", "a", "b", " ",
      "{__", "LINE__}", "Ti", "me}", "{Time}", "{__LINE__}", "{__file__}", "LINE",
  };
  auto random_text = [&](int min, int max) {
    std::string text;
    int count = min + static_cast<int>(random() % (max - min + 1));
    for (int i = 0; i < count; ++i) {
      // Mostly single bytes: symbols and their pieces now and then.
      const size_t pick = random() % 4 == 0 ? random() % pieces.size() : random() % 11;
      text += pieces[pick];
    }
    return text;
  };
  const std::string places[][2] = {
      {"F.RXS", "F.RXS"}, {"LIB/LINE", "LINE"}, {"{__LINE__}", "{__LINE__}"}, {"D/{TIME}", "{Time}"}};
  Substituter::PathCounts paths;
  long builds = 0;
  long looked_up = 0;
  long scanned = 0;
  for (int round = 0; round < 4000; ++round) {
    DefineList defines;
    Substituter substituter(1 << 24);
    // Some rounds give every name a common prefix, a long one or one too
    // long for the lines to be searched by lookups of their texts.
    const std::string prefix = round % 4 == 3   ? "abab_abab"
                               : round % 4 == 1 ? std::string(70, 'a') + "b"
                                                : "";
    const int steps = 1 + static_cast<int>(random() % 24);
    for (int step = 0; step < steps; ++step) {
      const unsigned kind = random() % 8;
      if (kind < 3) {
        std::string name = prefix + random_text(1, 3);
        std::string value = random() % 7 == 0 ? "{__LINE__}" : random_text(0, 4);
        // Not `value = "_"`: GCC 12 at -O3 warns falsely that the copy in
        // that assignment may overlap (-Wrestrict).
        if (value.empty()) value.push_back('_');
        ASSERT_FALSE(defines.AddDefine(name, value));
        continue;
      }
      if (kind == 3) {
        defines.RetireDefine(prefix + random_text(1, 3));
        continue;
      }
      const auto& place_texts = places[random() % 4];
      const LinePlace place{place_texts[0], place_texts[1], 3, 11};
      const std::string line = random() % 3 == 0 ? prefix + random_text(0, 16) : random_text(0, 16);
      std::vector<int64_t> before;
      for (DefineEntry* e = defines.head(); e != nullptr; e = e->Next) before.push_back(e->Hits);
      std::vector<int64_t> literal_hits;
      const std::string expected = LiteralApply(line, defines, texts, place, &literal_hits);
      std::string fast = line;
      if (round % 2 == 0) {
        ASSERT_TRUE(substituter.ApplySubstitutions(&fast, defines, texts, place));
      } else {
        // On a text left as it is, told what the line may hold as a
        // scan of its bytes tells it.
        Substituter::LineHints hints;
        hints.may_hold_names = false;
        for (char c : line) {
          if (defines.first_bytes()[static_cast<unsigned char>(c)]) hints.may_hold_names = true;
        }
        hints.may_hold_braces = line.find('{') != std::string::npos;
        ASSERT_TRUE(substituter.ApplySubstitutions(std::string_view(line), defines, texts, place,
                                                   hints));
        if (substituter.changed()) fast = substituter.result();
      }
      ASSERT_EQ(fast, expected) << "line [" << line << "] round " << round;
      size_t i = 0;
      for (DefineEntry* e = defines.head(); e != nullptr; e = e->Next, ++i) {
        ASSERT_EQ(e->Hits - before[i], literal_hits[i]) << "entry " << e->Name;
      }
    }
    const Substituter::PathCounts& counts = substituter.path_counts();
    paths.disjoint += counts.disjoint;
    paths.in_order += counts.in_order;
    paths.builtins_at_once += counts.builtins_at_once;
    paths.builtins_in_turn += counts.builtins_in_turn;
    builds += defines.automaton_builds();
    looked_up += defines.lines_looked_up();
    scanned += defines.lines_scanned();
  }
  // Each way of rewriting a line was compared many times.
  EXPECT_GT(paths.disjoint, 1000);
  EXPECT_GT(paths.in_order, 1000);
  EXPECT_GT(paths.builtins_at_once, 1000);
  EXPECT_GT(paths.builtins_in_turn, 1000);
  EXPECT_GT(builds, 1000);
  // Lines were searched both ways.
  EXPECT_GT(looked_up, 1000);
  EXPECT_GT(scanned, 1000);
}

// Names that share long prefixes and suffixes, and names inside names: the
// automaton's fail links decide what is found.
TEST(ApplySubstitutionsTest, NamesSharingPrefixesAndSuffixes) {
  const BuiltinTexts texts = SampleTexts();
  const LinePlace place{"F", "F", 1, 1};
  DefineList defines;
  Substituter substituter(1 << 20);
  const std::string prefix(300, 'p');
  ASSERT_FALSE(defines.AddDefine(prefix + "1", "<one>"));
  ASSERT_FALSE(defines.AddDefine(prefix + "2", "<two>"));
  ASSERT_FALSE(defines.AddDefine("p1", "<short>"));
  ASSERT_FALSE(defines.AddDefine("she", "S"));
  ASSERT_FALSE(defines.AddDefine("he", "H"));
  std::string line = "x" + prefix + "2 " + prefix.substr(1) + "1 p1 ushers";
  ASSERT_TRUE(substituter.ApplySubstitutions(&line, defines, texts, place));
  EXPECT_EQ(line, "x<two> " + prefix.substr(2) + "<short> <short> uSrs");
  std::vector<int64_t> hits;
  for (DefineEntry* e = defines.head(); e != nullptr; e = e->Next) hits.push_back(e->Hits);
  EXPECT_EQ(hits, (std::vector<int64_t>{0, 1, 2, 1, 0}));

  // A node with many children looks them up in a table.
  DefineList wide;
  std::string expected;
  line.clear();
  for (char c = 'a'; c <= 'z'; ++c) {
    ASSERT_FALSE(wide.AddDefine(std::string("k") + c, std::string(1, c - 'a' + 'A')));
    line += std::string("k") + c + "-";
    expected += std::string(1, c - 'a' + 'A') + "-";
  }
  ASSERT_TRUE(substituter.ApplySubstitutions(&line, wide, texts, place));
  EXPECT_EQ(line, expected);
}

// The new line as the caller writes it when it is not put into a room:
// when `drop`, less its first `indent` bytes if the line changed only
// after them, else less all its leading blanks.
std::string WithoutIndent(std::string_view line, const Substituter& substituter, bool drop,
                          size_t indent) {
  const std::string_view text = substituter.changed() ? substituter.result() : line;
  if (!drop) return std::string(text);
  size_t cut = indent;
  if (substituter.changed() && substituter.unchanged_prefix() <= indent) {
    cut = 0;
    while (cut < text.size() && (text[cut] == ' ' || text[cut] == '\t')) ++cut;
  }
  return std::string(text.substr(cut));
}

// How the lines of a randomized comparison with a room turned out.
struct RoomTally {
  long placed = 0;
  long not_placed = 0;
  long too_long = 0;
};

// Makes `line` once without a room (with `plain`) and once into a room of
// about the new line's size, a few bytes more or less drawn from `random`
// (with `into_room`), and checks that both give the same line, counts and
// flags, and that nothing past the room is written. `between` runs after
// the first making (the line loop's lookup made ahead for the line, say).
template <typename Between>
void CompareWithAndWithoutRoom(DefineList& defines, Substituter& plain, Substituter& into_room,
                               const std::string& line, Substituter::LineHints hints,
                               std::mt19937& random, RoomTally* tally, Between&& between) {
  const BuiltinTexts texts = SampleTexts();
  const LinePlace place{"F.RXS", "F.RXS", 4, 9};
  std::vector<int64_t> before;
  for (DefineEntry* e = defines.head(); e != nullptr; e = e->Next) before.push_back(e->Hits);
  const bool fits = plain.ApplySubstitutions(std::string_view(line), defines, texts, place,
                                             Substituter::LineHints{});
  ASSERT_FALSE(plain.placed());
  const std::string expected = WithoutIndent(line, plain, hints.drop_indent, hints.indent);
  std::vector<int64_t> plain_hits;
  size_t k = 0;
  for (DefineEntry* e = defines.head(); e != nullptr; e = e->Next, ++k) {
    plain_hits.push_back(e->Hits - before[k]);
    before[k] = e->Hits;
  }
  between();
  const size_t size = expected.size() + random() % 5 - std::min<size_t>(2, expected.size());
  std::string room(size + 16, '#');
  hints.room = room.data();
  hints.room_size = size;
  ASSERT_EQ(into_room.ApplySubstitutions(std::string_view(line), defines, texts, place, hints),
            fits);
  k = 0;
  for (DefineEntry* e = defines.head(); e != nullptr; e = e->Next, ++k) {
    ASSERT_EQ(e->Hits - before[k], plain_hits[k]) << "line [" << line << "]";
  }
  if (!fits) {
    ++tally->too_long;
    return;
  }
  ASSERT_EQ(into_room.changed(), plain.changed()) << "line [" << line << "]";
  ASSERT_EQ(into_room.may_have_made_operator(), plain.may_have_made_operator());
  if (into_room.placed()) {
    ++tally->placed;
    ASSERT_LE(into_room.placed_size(), size);
    ASSERT_EQ(room.substr(0, into_room.placed_size()), expected) << "line [" << line << "]";
    ASSERT_EQ(room.substr(into_room.placed_size()),
              std::string(room.size() - into_room.placed_size(), '#'));
  } else {
    ++tally->not_placed;
    ASSERT_EQ(WithoutIndent(line, into_room, hints.drop_indent, hints.indent), expected)
        << "line [" << line << "]";
    // The room is scratch space, but nothing past it is touched.
    ASSERT_EQ(room.substr(size), std::string(16, '#'));
  }
}

// A row of a table of lines meant for the room: the line, the room and
// bound it is made with, and what it must give; for lookups made ahead,
// what changes between the lookup of the line's name and the line.
struct RoomCase {
  const char* what;
  const char* line;
  size_t room;   // bytes of room
  size_t bound;  // longest line the replacements may make
  bool drop_indent;
  bool placed;   // put into the room
  bool fits;     // within the bound
  const char* made;  // the new line, less its indentation when dropped
  std::vector<int64_t> hits;  // of each entry, in the order of definition
  const char* ahead = nullptr;   // looked up ahead, then...
  const char* retire = nullptr;  // ...retired, or...
  const char* define = nullptr;  // ...defined anew as "nv"
};

// Defines `definitions`, makes the changes `c` asks for after its lookup
// made ahead, runs its line through the substitution and checks it against
// `c` (a null `made` stands for `made_otherwise`); nothing past the room
// may be written.
void CheckLineMeantForTheRoom(
    const RoomCase& c, std::initializer_list<std::pair<const char*, const char*>> definitions,
    const std::string& made_otherwise = "") {
  SCOPED_TRACE(c.what);
  DefineList defines;
  for (const auto& [name, value] : definitions) ASSERT_FALSE(defines.AddDefine(name, value));
  if (c.ahead != nullptr) defines.PrefetchEntry(c.ahead, std::strlen(c.ahead));
  if (c.retire != nullptr) defines.RetireDefine(c.retire);
  if (c.define != nullptr) {
    ASSERT_FALSE(defines.AddDefine(c.define, "nv"));
  }
  const std::string line = c.line;
  const std::string made = c.made != nullptr ? c.made : made_otherwise;
  const BuiltinTexts texts = SampleTexts();
  const LinePlace place{"F.RXS", "F.RXS", 4, 9};
  Substituter substituter(c.bound);
  std::string room(c.room + 8, '#');
  Substituter::LineHints hints;
  hints.may_hold_braces = false;
  hints.room = room.data();
  hints.room_size = c.room;
  hints.drop_indent = c.drop_indent;
  hints.indent = line.find_first_not_of(' ');
  ASSERT_EQ(substituter.ApplySubstitutions(std::string_view(line), defines, texts, place, hints),
            c.fits);
  EXPECT_EQ(room.substr(c.room), std::string(8, '#'));
  if (!c.fits) return;
  std::vector<int64_t> hits;
  for (DefineEntry* e = defines.head(); e != nullptr; e = e->Next) hits.push_back(e->Hits);
  EXPECT_EQ(hits, c.hits);
  ASSERT_EQ(substituter.placed(), c.placed);
  if (c.placed) {
    EXPECT_EQ(room.substr(0, substituter.placed_size()), made);
  } else {
    EXPECT_EQ(WithoutIndent(line, substituter, c.drop_indent, hints.indent), made);
  }
}

// A line rewritten into the room the caller gives is the line it gets
// otherwise, with the same counts, and nothing around it is touched: with
// rooms too small by a byte and more, indentation left out or kept, lines
// changed within, at or after their indentation, values that hold a brace
// or a blank, and lines that grow past the bound.
TEST(ApplySubstitutionsTest, LinePutIntoTheRoomIsTheLineMadeOtherwise) {
  std::mt19937 random(77);
  const std::vector<std::string> pieces = {"a", "b", "c", " ", "\t", "ab", "x", "{", "{Time}"};
  auto random_text = [&](int min, int max) {
    std::string text;
    const int count = min + static_cast<int>(random() % (max - min + 1));
    for (int i = 0; i < count; ++i) {
      // Now and then a brace or a symbol, which keep a line out of the room.
      const size_t pick = random() % 16 == 0 ? random() % pieces.size() : random() % 7;
      text += pieces[i == 0 ? pick % 3 : pick];
    }
    return text;
  };
  RoomTally tally;
  for (int round = 0; round < 1000; ++round) {
    DefineList defines;
    const size_t bound = round % 3 == 0 ? 24 : 1 << 20;
    Substituter plain(bound);
    Substituter into_room(bound);
    for (int i = 0; i < 1 + static_cast<int>(random() % 5); ++i) {
      std::string name = random_text(1, 2);
      std::string value = pieces[random() % 7] + random_text(0, 5);
      ASSERT_FALSE(defines.AddDefine(name, value));
    }
    for (int i = 0; i < 40; ++i) {
      const std::string indent(random() % 4, random() % 2 ? ' ' : '\t');
      const std::string line = indent + random_text(1, 20);
      Substituter::LineHints hints;
      hints.may_hold_braces = line.find('{') != std::string::npos;
      hints.drop_indent = random() % 2 == 0;
      hints.indent = indent.size();
      ASSERT_NO_FATAL_FAILURE(CompareWithAndWithoutRoom(defines, plain, into_room, line, hints,
                                                        random, &tally, [] {}));
    }
  }
  EXPECT_GT(tally.placed, 1000);
  EXPECT_GT(tally.not_placed, 1000);
  EXPECT_GT(tally.too_long, 100);
}

// Each way a line meant for the room can turn out: put there, or found
// not to fit (at a name or at the text after the last), to need a value
// with a brace, to need the ordered passes (a value that makes a name, a
// line past the bound) or to hold no name at all. Whatever the way, the
// line and the counts are those of the ordered passes, and nothing past
// the room is written.
TEST(ApplySubstitutionsTest, LineMeantForTheRoomTakesEachWay) {
  // The hits are those of K, LONG, BRACE and FORM.
  const RoomCase cases[] = {
      {"fits exactly", "  x K LONG y", 17, 100, true, true, true, "x kv long-value y",
       {1, 1, 0, 0}},
      {"room larger", "K x K", 40, 100, false, true, true, "kv x kv", {2, 0, 0, 0}},
      {"tail does not fit", "  x K LONG y", 16, 100, true, false, true, "x kv long-value y",
       {1, 1, 0, 0}},
      {"second name does not fit", "K x LONG y", 12, 100, false, false, true,
       "kv x long-value y", {1, 1, 0, 0}},
      {"first name does not fit", "K", 1, 100, false, false, true, "kv", {1, 0, 0, 0}},
      {"value with a brace", "K BRACE", 40, 100, false, false, true, "kv {x}", {1, 0, 1, 0}},
      {"value making a name", "K FORM x", 40, 100, false, false, true, "kv K x", {1, 0, 0, 1}},
      {"past the bound", "K LONG K", 40, 12, false, false, false, "", {}},
      {"changed right after the indentation", "  K  x", 40, 100, true, false, true, "kv  x",
       {1, 0, 0, 0}},
      {"no name", "  x y", 40, 100, true, false, true, "x y", {0, 0, 0, 0}},
  };
  for (const RoomCase& c : cases) {
    CheckLineMeantForTheRoom(
        c, {{"K", "kv"}, {"LONG", "long-value"}, {"BRACE", "{x}"}, {"FORM", "K"}});
  }
}

// The same for names of one length of eight to sixteen bytes, the usual
// case, whose lines are searched and put into the room in one walk: names
// made of a few bytes, so that they overlap, begin inside each other and
// are made by values; lines long enough now and then to outrun their
// lookups; definitions and retirements between the lines, some right after
// the next line's first name was looked up ahead.
TEST(ApplySubstitutionsTest, LinePutIntoTheRoomWithNamesOfOneLength) {
  std::mt19937 random(4242);
  const std::vector<std::string> pieces = {"a", "b", "c", " ", "\t", "x", "{", "&", "!="};
  RoomTally tally;
  for (int round = 0; round < 600; ++round) {
    const size_t length = 8 + random() % 9;
    auto random_name = [&] {
      std::string name;
      for (size_t i = 0; i < length; ++i) name += "aab"[random() % 3];
      return name;
    };
    std::vector<std::string> names;
    auto random_line = [&] {
      const std::string indent(random() % 4, random() % 2 ? ' ' : '\t');
      std::string line = indent;
      // Now and then a long run of name bytes, with places to look up at
      // nearly every byte.
      const int count = random() % 8 == 0 ? 60 : 1 + static_cast<int>(random() % 6);
      for (int i = 0; i < count; ++i) {
        const unsigned pick = random() % 8;
        if (pick < 3) {
          line += pick == 0 ? random_name() : names[random() % names.size()];
        } else if (pick == 3) {
          line += std::string(1 + random() % 3, "ab"[random() % 2]);
        } else {
          line += pieces[random() % (random() % 16 == 0 ? pieces.size() : 6)];
        }
      }
      return line;
    };
    DefineList defines;
    Substituter plain(1 << 20);
    Substituter into_room(1 << 20);
    for (int i = 0; i < 1 + static_cast<int>(random() % 6); ++i) {
      names.push_back(random_name());
      // Values that hold names, begin or end them, or a brace, now and then.
      const std::string plain_values[] = {"v", " v", "x", "&v", "!=", "\tw", "vv v"};
      const unsigned kind = random() % 10;
      const std::string value = kind == 0   ? names[random() % names.size()]
                                : kind == 1 ? "a" + pieces[random() % pieces.size()]
                                : kind == 2 ? "{v}"
                                            : plain_values[random() % 7];
      ASSERT_FALSE(defines.AddDefine(names.back(), value));
    }
    for (int i = 0; i < 30; ++i) {
      const std::string line = random_line();
      // What the line loop does: ask ahead for the next line's first name,
      // which a definition in between may make stale.
      const std::string next = random_name();
      defines.PrefetchEntry(next.data(), next.size());
      const unsigned change = random() % 10;
      if (change == 0) {
        defines.RetireDefine(names[random() % names.size()]);
      } else if (change == 1) {
        names.push_back(random() % 2 == 0 ? next : random_name());
        ASSERT_FALSE(defines.AddDefine(names.back(), "w" + pieces[random() % 6]));
      }
      if (!defines.has_active()) continue;
      const size_t indent = line.find_first_not_of(" \t");
      Substituter::LineHints hints;
      hints.may_hold_braces = line.find('{') != std::string::npos;
      hints.drop_indent = random() % 2 == 0;
      hints.indent = indent == std::string::npos ? line.size() : indent;
      // The lookup made ahead for the line as the line loop makes it.
      ASSERT_NO_FATAL_FAILURE(CompareWithAndWithoutRoom(
          defines, plain, into_room, line, hints, random, &tally, [&] {
            defines.PrefetchEntry(line.data() + hints.indent, line.size() - hints.indent);
          }));
    }
  }
  EXPECT_GT(tally.placed, 1000);
  EXPECT_GT(tally.not_placed, 1000);
  EXPECT_EQ(tally.too_long, 0);
}

// Each way a line meant for the room can turn out when its names have one
// length of eight to sixteen bytes: put there in one walk, or given to the
// search and the passes that take every other line, with the same line and
// counts, for two occurrences that overlap, a value with a brace or one
// that makes a name, a room too small at a name or at the text after the
// last, a change right after the indentation left out, a line past the
// bound, a line that outruns its lookups, and lookups made ahead that a
// definition or a retirement made stale.
TEST(ApplySubstitutionsTest, LineWithNamesOfOneLengthTakesEachWay) {
  // The hits are those of KEY_AAAA, KEY_LONG, KEY_BRAC, KEY_FORM, AAAAAAAB,
  // AAABCDEF, then of the name defined anew.
  const std::string many = std::string(12 * 8, 'A');
  const std::string outrun = many + " KEY_AAAA";
  const RoomCase cases[] = {
      {"placed", "  x KEY_AAAA KEY_LONG y", 17, 100, true, true, true, "x kv long-value y",
       {1, 1, 0, 0, 0, 0}},
      {"placed, indentation kept", "  KEY_AAAA!", 40, 100, false, true, true, "  kv!",
       {1, 0, 0, 0, 0, 0}},
      {"placed, names inside names", "KEY_AAAAKEY_AAAAB", 40, 100, false, true, true, "kvkvB",
       {2, 0, 0, 0, 0, 0}},
      {"overlap", "AAAAAAABCDEF KEY_AAAA", 40, 100, false, false, true, "1CDEF kv",
       {1, 0, 0, 0, 1, 0}},
      {"value with a brace", "KEY_AAAA KEY_BRAC", 40, 100, false, false, true, "kv {x}",
       {1, 0, 1, 0, 0, 0}},
      {"value making a name", "KEY_FORM x", 40, 100, false, false, true, "KEY_AAAA x",
       {0, 0, 0, 1, 0, 0}},
      {"name does not fit", "x KEY_AAAA KEY_LONG", 12, 100, false, false, true, "x kv long-value",
       {1, 1, 0, 0, 0, 0}},
      {"tail does not fit", "KEY_AAAA tail", 6, 100, false, false, true, "kv tail",
       {1, 0, 0, 0, 0, 0}},
      {"changed right after the indentation", "  KEY_AAAA x", 40, 100, true, false, true, "kv x",
       {1, 0, 0, 0, 0, 0}},
      {"room past the bound", "KEY_AAAA", 40, 30, false, true, true, "kv", {1, 0, 0, 0, 0, 0}},
      {"line past the bound", "KEY_LONG KEY_LONG", 40, 20, false, false, false, "", {}},
      {"outruns its lookups", outrun.c_str(), 200, 1000, false, true, true, nullptr,
       {1, 0, 0, 0, 0, 0}},
      {"no name", "  x y", 40, 100, true, false, true, "x y", {0, 0, 0, 0, 0, 0}},
      {"kept lookup", "x KEY_AAAA", 40, 100, false, true, true, "x kv", {1, 0, 0, 0, 0, 0},
       "KEY_AAAA"},
      {"kept lookup retired", "x KEY_AAAA", 40, 100, false, false, true, "x KEY_AAAA",
       {0, 0, 0, 0, 0, 0}, "KEY_AAAA", "KEY_AAAA"},
      {"kept lookup of a name defined since", "x NEW_NAME", 40, 100, false, true, true, "x nv",
       {0, 0, 0, 0, 0, 0, 1}, "NEW_NAME", nullptr, "NEW_NAME"},
      {"kept lookup of a name defined anew", "x KEY_AAAA", 40, 100, false, true, true, "x nv",
       {0, 0, 0, 0, 0, 0, 1}, "KEY_AAAA", "KEY_AAAA", "KEY_AAAA"},
  };
  for (const RoomCase& c : cases) {
    CheckLineMeantForTheRoom(c,
                             {{"KEY_AAAA", "kv"},
                              {"KEY_LONG", "long-value"},
                              {"KEY_BRAC", "{x}"},
                              {"KEY_FORM", "KEY_AAAA"},
                              {"AAAAAAAB", "1"},
                              {"AAABCDEF", "2"}},
                             many + " kv");
  }
}

}  // namespace
}  // namespace marloven
