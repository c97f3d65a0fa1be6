// SPDX-License-Identifier: MIT

#include "defines/define_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>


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

// Names that differ in one byte only, at every place and of every length
// around the ones the table keeps whole in its slots (up to sixteen bytes)
// and beyond (a longer name's first sixteen bytes, a length past 255): each
// is found as itself, and only while it is active.
TEST(DefineListTest, NamesThatDifferInOneByteAreToldApart) {
  // The value of name i (appended, not added to a literal, which GCC 12
  // at -O2 wrongly warns about).
  auto value_for = [](size_t i) {
    std::string value(1, 'v');
    value.append(std::to_string(i));
    return value;
  };
  DefineList list;
  std::vector<std::string> names;
  for (size_t length : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 24, 254, 255, 256, 300}) {
    const std::string base(length, 'N');
    names.push_back(base);
    for (size_t at = 0; at < length; at += (length > 40 ? 37 : 1)) {
      std::string other = base;
      other[at] = 'M';
      names.push_back(other);
    }
  }
  for (size_t i = 0; i < names.size(); ++i) {
    ASSERT_FALSE(list.AddDefine(names[i], value_for(i)));
  }
  auto value_of = [&list](const std::string& name) {
    const DefineEntry* entry = list.FindActive(name);
    return entry == nullptr ? std::string("none") : std::string(entry->Value);
  };
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(value_of(names[i]), value_for(i)) << names[i].size();
    // A name one byte shorter or longer than one defined is another name.
    if (std::find(names.begin(), names.end(), names[i] + "N") == names.end()) {
      EXPECT_EQ(value_of(names[i] + "N"), "none") << names[i].size();
    }
  }
  // Every second name retired: the others stay where a probe finds them.
  for (size_t i = 0; i < names.size(); i += 2) list.RetireDefine(names[i]);
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(value_of(names[i]), i % 2 == 0 ? std::string("none") : value_for(i))
        << names[i].size();
  }
}

TEST(DefineListTest, RedefinitionRetiresEarlierEntries) {
  DefineList list;
  ASSERT_FALSE(list.AddDefine("A", "1"));
  ASSERT_FALSE(list.AddDefine("a", "lower"));  // letter case matters
  ASSERT_FALSE(list.AddDefine("A", "2"));
  ASSERT_FALSE(list.AddDefine("A", "3"));
  const std::vector<Row> expected = {
      {"A", "1", false}, {"a", "lower", true}, {"A", "2", false}, {"A", "3", true}};
  EXPECT_EQ(Rows(list), expected);
  EXPECT_EQ(list.FindActive("A")->Value, std::string("3"));
  EXPECT_EQ(list.allocation_count(), 12);
}

// No name is empty: an empty text (a quoted '' in an #if) names no entry,
// and its lookup reads no byte around it.
TEST(DefineListTest, EmptyNameNamesNoEntry) {
  DefineList list;
  for (const char* name : {"X", "XY", "XYZW", "NAME_8_B", "A_NAME_OF_17_BYTE"}) {
    ASSERT_FALSE(list.AddDefine(name, "v"));
    EXPECT_EQ(list.FindActive(std::string_view()), nullptr) << name;
    EXPECT_EQ(list.FindActive(std::string_view(name, 0)), nullptr) << name;
  }
}

TEST(DefineListTest, RetireAndDefineAgain) {
  DefineList list;
  ASSERT_FALSE(list.AddDefine("X", "1"));
  ASSERT_FALSE(list.AddDefine("X", "2"));
  list.RetireDefine("X");
  list.RetireDefine("X");        // already retired: nothing happens
  list.RetireDefine("UNKNOWN");  // never defined: nothing happens
  EXPECT_EQ(list.FindActive("X"), nullptr);
  EXPECT_FALSE(list.has_active());
  ASSERT_FALSE(list.AddDefine("Y", "y"));
  ASSERT_FALSE(list.AddDefine("X", "3"));
  const std::vector<Row> expected = {
      {"X", "1", false}, {"X", "2", false}, {"Y", "y", true}, {"X", "3", true}};
  EXPECT_EQ(Rows(list), expected);
}

// `prefix` followed by the number `n`, made by appending: GCC 12 at -O3
// wrongly warns that a literal joined to a string may overlap it.
std::string Numbered(const char* prefix, int n) {
  std::string text(prefix);
  text += std::to_string(n);
  return text;
}

// Definitions made, made again and retired while the index of names grows
// many times over: every name stays found with its latest value, by one
// active entry, against a map kept beside it.
TEST(DefineListTest, RedefinesAndRetiresWhileTheIndexGrows) {
  DefineList list;
  std::map<std::string, std::string> model;
  for (int i = 0; i < 5000; ++i) {
    const std::string name = Numbered("NAME_", i);
    ASSERT_FALSE(list.AddDefine(name, Numbered("v", i)));
    model[name] = Numbered("v", i);
    // An earlier name made again, another retired, and one of those made
    // once more after its retirement.
    const std::string again = Numbered("NAME_", i / 2);
    ASSERT_FALSE(list.AddDefine(again, Numbered("again", i)));
    model[again] = Numbered("again", i);
    if (i % 3 == 0) {
      const std::string gone = Numbered("NAME_", i / 3);
      list.RetireDefine(gone);
      model.erase(gone);
      if (i % 9 == 0) {
        ASSERT_FALSE(list.AddDefine(gone, Numbered("back", i)));
        model[gone] = Numbered("back", i);
      }
    }
  }
  std::map<std::string, int> active;
  for (const DefineEntry* e = list.head(); e != nullptr; e = e->Next) {
    if (e->Active) ++active[std::string(e->name())];
  }
  EXPECT_EQ(active.size(), model.size());
  for (const auto& [name, value] : model) {
    EXPECT_EQ(active[name], 1) << name;
    const DefineEntry* entry = list.FindActive(name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry->value(), value) << name;
  }
  for (int i = 0; i < 5000; ++i) {
    const std::string name = Numbered("NAME_", i);
    if (model.count(name) == 0) {
      EXPECT_EQ(list.FindActive(name), nullptr) << name;
    }
  }
}

// The values of the entries above `after` whose names occur in `text`.
std::vector<std::string> Occurring(DefineList& list, std::string_view text, uint64_t after) {
  std::vector<DefineEntry*> found;
  list.CollectOccurring(text, 0, text.size(), after, &found);
  std::vector<std::string> values;
  for (const DefineEntry* e : found) values.emplace_back(e->value());
  std::sort(values.begin(), values.end());
  return values;
}

TEST(DefineListTest, CollectsOccurringActiveNames) {
  DefineList list;
  ASSERT_FALSE(list.AddDefine("LONGNAME", "1"));  // order 1
  ASSERT_FALSE(list.AddDefine("NAME", "2"));      // order 2
  ASSERT_FALSE(list.AddDefine("N", "3"));         // order 3
  ASSERT_FALSE(list.AddDefine("ZZ", "4"));        // order 4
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

// Whether a value holds a "{", a byte of "&&" or "!=", and a zero byte:
// the mark at every place of values of every length up to a few steps of
// four bytes.
TEST(DefineListTest, MarksTheBytesOfAValue) {
  const struct {
    char mark;
    bool brace;
    bool operator_byte;
    bool zero;
  } marks[] = {{'{', true, false, false}, {'&', false, true, false}, {'!', false, true, false},
               {'=', false, true, false}, {'}', false, false, false}, {'|', false, false, false},
               {'\0', false, false, true}};
  DefineList list;
  for (size_t length = 1; length <= 19; ++length) {
    const std::string plain(length, 'v');
    ASSERT_FALSE(list.AddDefine("PLAIN", plain));
    EXPECT_FALSE(list.FindActive("PLAIN")->value_has_brace) << length;
    EXPECT_FALSE(list.FindActive("PLAIN")->value_has_operator_byte) << length;
    EXPECT_FALSE(list.FindActive("PLAIN")->value_has_zero) << length;
    for (const auto& m : marks) {
      for (size_t at = 0; at < length; ++at) {
        std::string value = plain;
        value[at] = m.mark;
        ASSERT_FALSE(list.AddDefine("MARKED", value));
        const DefineEntry* entry = list.FindActive("MARKED");
        EXPECT_EQ(entry->value_has_brace, m.brace) << value;
        EXPECT_EQ(entry->value_has_operator_byte, m.operator_byte) << value;
        EXPECT_EQ(entry->value_has_zero, m.zero) << length << " " << at;
      }
    }
  }
  ASSERT_FALSE(list.AddDefine("BOTH", "{x} != y"));
  EXPECT_TRUE(list.FindActive("BOTH")->value_has_brace);
  EXPECT_TRUE(list.FindActive("BOTH")->value_has_operator_byte);
}

// Whether a value may hold a name or begin one that runs on past its end,
// while lines are searched by lookups: a name anywhere in the value, the
// start of one close enough to the end, a one-byte name, and values that
// only look like such starts.
TEST(DefineListTest, TellsWhetherAValueMayFormAName) {
  const struct {
    std::vector<const char*> names;
    const char* value;
    bool may_form;
  } cases[] = {
      {{"ABLE_X", "QUAD_Y"}, "ABLE_X", true},
      {{"ABLE_X", "QUAD_Y"}, "1 + ABLE_X * 2", true},
      {{"ABLE_X", "QUAD_Y"}, "xxxxxxxxQUAD_Y", true},
      {{"ABLE_X", "QUAD_Y"}, "ZQ00000", false},
      {{"ABLE_X", "QUAD_Y"}, "QUAD_Z", false},
      {{"ABLE_X", "QUAD_Y"}, "AB 1234567", false},
      {{"ABLE_X", "QUAD_Y"}, "x AB", true},
      {{"ABLE_X", "QUAD_Y"}, "1234567 QUA", true},
      {{"ABLE_X", "QUAD_Y"}, "x A", true},
      {{"ABLE_X", "QUAD_Y"}, "x Ax", false},
      {{"ABLE_X", "Q"}, "xQx", true},
      {{"ABLE_X", "Q"}, "Q", true},
      {{"ABLE_X", "Q"}, "xAx", false},
      {{"ABLE_X", "Q"}, "xxAB", true},
      {{"AB", "ABCDEFGH"}, "xABx", true},
      {{"AB", "ABCDEFGH"}, "xxxxxxxxxABCDEFGx", true},
      {{"AB", "ABCDEFGH"}, "xxxxxxxxxACx", false},
  };
  for (const auto& c : cases) {
    DefineList list;
    for (const char* name : c.names) ASSERT_FALSE(list.AddDefine(name, "1"));
    ASSERT_FALSE(list.AddDefine("VALUE_HOLDER", c.value));
    // The value's own entry is retired, so that only the case's names
    // count; its name begins with a byte that no case's value holds.
    DefineEntry* entry = list.FindActive("VALUE_HOLDER");
    list.RetireDefine("VALUE_HOLDER");
    EXPECT_EQ(list.ValueMayForm(*entry), c.may_form) << c.value;
  }
}

// A value that holds an active name, or ends with the beginning of one,
// is always said to be able to form one, whichever way lines are searched:
// random names and values over a few bytes, redefined and retired between
// the checks.
TEST(DefineListTest, NeverMissesANameAValueMayForm) {
  std::mt19937 random(7);
  const char bytes[] = "ab_";
  auto text = [&](size_t min, size_t max) {
    std::string t(min + random() % (max - min + 1), ' ');
    for (char& c : t) c = bytes[random() % 3];
    return t;
  };
  long formed = 0;
  for (int round = 0; round < 400; ++round) {
    DefineList list;
    std::vector<std::string> names;
    std::vector<std::string> values;
    for (int step = 0; step < 40; ++step) {
      const std::string name = text(1, round % 2 == 0 ? 3 : 7);
      if (random() % 5 == 0) {
        list.RetireDefine(name);
      } else {
        const std::string value = text(1, 8);
        ASSERT_FALSE(list.AddDefine(name, value));
      }
      for (DefineEntry* e = list.head(); e != nullptr; e = e->Next) {
        if (!e->Active) continue;
        bool exact = false;
        const std::string_view value = e->value();
        for (DefineEntry* n = list.head(); n != nullptr && !exact; n = n->Next) {
          if (!n->Active) continue;
          const std::string_view name = n->name();
          exact = value.find(name) != std::string_view::npos;
          for (size_t from = 1; from < name.size() && !exact; ++from) {
            exact = value.size() >= from && value.substr(value.size() - from) == name.substr(0, from);
          }
        }
        formed += exact;
        if (exact) {
          ASSERT_TRUE(list.ValueMayForm(*e)) << e->value() << " round " << round;
        }
      }
    }
  }
  EXPECT_GT(formed, 1000);
}

// The names found in `text` as "start:name" pieces, or "overlap".
std::string Found(DefineList& list, std::string_view text) {
  std::vector<NameMatch> found;
  switch (list.FindMatches(text, &found)) {
    case MatchLayout::kNone:
      return found.empty() ? "" : "none, but matches given";
    case MatchLayout::kOverlap:
      return "overlap";
    case MatchLayout::kDisjoint:
      break;
  }
  std::string pieces;
  for (const NameMatch& match : found) {
    if (!pieces.empty()) pieces += ' ';
    pieces += std::to_string(match.start) + ':' + std::string(match.entry->name());
  }
  return pieces;
}

// A name asked for ahead of its line is found as the table stands when the
// line is searched: after a definition or a retirement in between, and
// when the bytes where it was asked for are others by then.
TEST(DefineListTest, LookupsMadeAheadFollowTheTableAndTheBytes) {
  DefineList list;
  ASSERT_FALSE(list.AddDefine("ALPHA_00", "0"));
  std::string line = "x ALPHA_01 y";
  const char* at = line.data() + 2;
  // Not defined when asked for, defined before the line is searched.
  list.PrefetchEntry(at, line.size() - 2);
  ASSERT_FALSE(list.AddDefine("ALPHA_01", "1"));
  EXPECT_EQ(Found(list, line), "2:ALPHA_01");
  // Defined when asked for, retired before.
  list.PrefetchEntry(at, line.size() - 2);
  list.RetireDefine("ALPHA_01");
  EXPECT_EQ(Found(list, line), "");
  // Retired and defined again: the new entry.
  ASSERT_FALSE(list.AddDefine("ALPHA_01", "old"));
  list.PrefetchEntry(at, line.size() - 2);
  ASSERT_FALSE(list.AddDefine("ALPHA_01", "new"));
  std::vector<NameMatch> found;
  ASSERT_EQ(list.FindMatches(line, &found), MatchLayout::kDisjoint);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].entry->value(), "new");
  // Other bytes at the same place: the name that stands there now.
  list.PrefetchEntry(at, line.size() - 2);
  line.replace(2, 8, "ALPHA_00");
  EXPECT_EQ(Found(list, line), "2:ALPHA_00");
  line.replace(2, 8, "ALPHA_02");
  EXPECT_EQ(Found(list, line), "");
  // Two names asked for in turn, then their lines searched in turn; the
  // same name elsewhere is found too.
  const std::string first = "ALPHA_00 ALPHA_01";
  const std::string second = "ALPHA_01 ALPHA_00";
  list.PrefetchEntry(first.data(), first.size());
  list.PrefetchEntry(second.data(), second.size());
  EXPECT_EQ(Found(list, first), "0:ALPHA_00 9:ALPHA_01");
  EXPECT_EQ(Found(list, second), "0:ALPHA_01 9:ALPHA_00");
  // Names of two lengths: a longer one where a shorter was asked for.
  ASSERT_FALSE(list.AddDefine("ALPHA_00_LONG", "2"));
  const std::string both = "ALPHA_00_LONG";
  list.PrefetchEntry(both.data(), both.size());
  EXPECT_EQ(Found(list, both), "overlap");
  list.RetireDefine("ALPHA_00");
  list.PrefetchEntry(both.data(), both.size());
  EXPECT_EQ(Found(list, both), "0:ALPHA_00_LONG");
}

// A lookup made ahead follows the lengths of the active names as they
// change: one length of eight to sixteen bytes, then two, one again, none,
// and one of another size; it is taken only where it was made for a name
// of at most sixteen bytes.
TEST(DefineListTest, LookupsMadeAheadFollowTheLengthsOfTheNames) {
  DefineList list;
  const std::string line = "ALPHA_00 BRAVO_WITH_A_LONG_TAIL";
  struct Step {
    const char* define;  // defined first, when not null
    const char* retire;  // then retired, when not null
    const char* found;
    long taken;  // lookups taken from the one made ahead
  };
  const Step steps[] = {
      {"ALPHA_00", nullptr, "0:ALPHA_00", 1},
      {"BRAVO_WITH_A_LONG_TAIL", nullptr, "0:ALPHA_00 9:BRAVO_WITH_A_LONG_TAIL", 1},
      {nullptr, "ALPHA_00", "9:BRAVO_WITH_A_LONG_TAIL", 0},
      {nullptr, "BRAVO_WITH_A_LONG_TAIL", "", 0},
      {"ALPHA_00", nullptr, "0:ALPHA_00", 1},
      {"BRAVO_WITH_A_LONG_TAIL", "ALPHA_00", "9:BRAVO_WITH_A_LONG_TAIL", 0},
      {"ALPHA_00", "BRAVO_WITH_A_LONG_TAIL", "0:ALPHA_00", 1},
  };
  for (const Step& step : steps) {
    if (step.define != nullptr) {
      ASSERT_FALSE(list.AddDefine(step.define, "v"));
    }
    if (step.retire != nullptr) list.RetireDefine(step.retire);
    const long before = list.lookups_taken_ahead();
    list.PrefetchEntry(line.data(), line.size());
    if (list.has_active()) {
      EXPECT_EQ(Found(list, line), step.found) << step.found;
    } else {
      EXPECT_EQ(step.found, std::string());
    }
    EXPECT_EQ(list.lookups_taken_ahead() - before, step.taken) << step.found;
  }
}

// A line with more places to look up than its length pays for goes to the
// automaton, which finds what the lookups would have: for names of the one
// length of eight to sixteen bytes and for names of other lengths.
TEST(DefineListTest, LinesThatOutrunTheirLookupsAreScanned) {
  struct Case {
    std::vector<std::string> names;
    std::string line;
    const char* found;
  };
  const std::string run(200, 'A');
  const Case cases[] = {
      {{"AAAAAAAB"}, run + "AAAAAAAB", "200:AAAAAAAB"},
      {{"AAAAAAAB"}, run + "AAAAAAAB AAAAAAAB", "200:AAAAAAAB 209:AAAAAAAB"},
      {{"AAAAAAAB"}, run, ""},
      {{"BAAAAAAAAAAAAAAC", "AAAB"}, run + "AAAB", "200:AAAB"},
      {{"AAAAAAAB", "BCCCCCCCCCCCCCCCCCCD"}, run + "AAAAAAAB BCCCCCCCCCCCCCCCCCCD",
       "200:AAAAAAAB 209:BCCCCCCCCCCCCCCCCCCD"},
      {{"AAAAAAAB", "AAAAAB"}, run + "AB", "overlap"},
  };
  for (const Case& c : cases) {
    DefineList list;
    for (const std::string& name : c.names) ASSERT_FALSE(list.AddDefine(name, "v"));
    const long scanned = list.lines_scanned();
    EXPECT_EQ(Found(list, c.line), c.found) << c.found;
    EXPECT_EQ(list.lines_scanned() - scanned, 1) << c.found;
    // The same names in a short line are looked up.
    const long looked_up = list.lines_looked_up();
    EXPECT_EQ(Found(list, "AAAB"), c.names.back() == "AAAB" ? "0:AAAB" : "") << c.found;
    EXPECT_EQ(list.lines_looked_up() - looked_up, 1) << c.found;
  }
}

// A line the one walk of PlaceMatches found to outrun its lookups goes
// to the automaton at once when FindMatches takes it; its bytes are read
// again, so that a text changed at the same place is searched as it is
// now, and another text is looked up as usual.
TEST(DefineListTest, LineThatOutranThePlacingWalkIsScannedAtOnce) {
  DefineList list;
  ASSERT_FALSE(list.AddDefine("AAAAAAAB", "v"));
  ASSERT_FALSE(list.AddDefine("KEY_AAAA", "w"));
  ASSERT_TRUE(list.places_lines());
  std::string line = std::string(200, 'A') + "AAAAAAAB";
  char room[300];
  const long scanned = list.lines_scanned();
  const DefineList::PlacedLine placed =
      list.PlaceMatches(line, 0, room, sizeof room, 0, 0);
  EXPECT_EQ(placed.placement, DefineList::Placement::kUnplaced);
  EXPECT_EQ(list.head()->Hits, 0);
  EXPECT_EQ(list.lines_scanned(), scanned);
  EXPECT_EQ(Found(list, line), "200:AAAAAAAB");
  EXPECT_EQ(list.lines_scanned() - scanned, 1);
  // The same place and size, other bytes.
  ASSERT_EQ(list.PlaceMatches(line, 0, room, sizeof room, 0, 0).placement,
            DefineList::Placement::kUnplaced);
  line.replace(0, 20, "KEY_AAAA AAAAAAAB   ");
  EXPECT_EQ(Found(list, line), "0:KEY_AAAA 9:AAAAAAAB 200:AAAAAAAB");
  // Once taken, the shortcut is gone: the next line is looked up.
  const long looked_up = list.lines_looked_up();
  EXPECT_EQ(Found(list, line.substr(0, 20)), "0:KEY_AAAA 9:AAAAAAAB");
  EXPECT_EQ(list.lines_looked_up() - looked_up, 1);
}

// Names that a lookup made ahead keeps in the same words save for their
// length, or that share their first eight bytes, are told apart.
TEST(DefineListTest, LookupsMadeAheadTellNamesApart) {
  DefineList list;
  ASSERT_FALSE(list.AddDefine("AAAAAAAAA", "nine"));
  ASSERT_FALSE(list.AddDefine("BBBBBBBB", "eight"));
  ASSERT_FALSE(list.AddDefine("ABCDEFGH_ONE", "one"));
  const std::string line = "AAAAAAAAA";
  list.PrefetchEntry(line.data(), line.size());
  EXPECT_EQ(Found(list, line), "0:AAAAAAAAA");
  const std::string other = "ABCDEFGH_TWO ABCDEFGH_ONE";
  for (int turn = 0; turn < 2; ++turn) {
    list.PrefetchEntry(other.data(), other.size());
    list.PrefetchEntry(other.data() + 13, other.size() - 13);
    EXPECT_EQ(Found(list, other), "13:ABCDEFGH_ONE");
  }
}

// What FindMatches must give for `text` with the active names `names`:
// every occurrence, in order, or "overlap" when two of them overlap.
std::string LiteralFound(const std::vector<std::string>& names, std::string_view text) {
  std::vector<std::pair<size_t, std::string>> all;
  for (size_t p = 0; p < text.size(); ++p) {
    for (const std::string& name : names) {
      if (text.substr(p).starts_with(name)) all.emplace_back(p, name);
    }
  }
  std::sort(all.begin(), all.end());
  std::string pieces;
  size_t covered = 0;
  for (const auto& [start, name] : all) {
    if (start < covered) return "overlap";
    covered = start + name.size();
    if (!pieces.empty()) pieces += ' ';
    pieces += std::to_string(start) + ':' + name;
  }
  return pieces;
}

// Random definitions, retirements, lookups made ahead at random places of
// a buffer whose bytes change in place, and searches of pieces of it,
// against a literal search; names of one length and of a few, short and
// of up to sixteen bytes and longer.
TEST(DefineListTest, LookupsMadeAheadMatchLiteralSearch) {
  std::mt19937 random(7);
  long taken_ahead = 0;
  for (int round = 0; round < 560; ++round) {
    const std::vector<size_t> length_sets[] = {{8}, {3, 16}, {12, 17}, {8, 9, 12}, {1, 5}, {5}, {20}};
    const std::vector<size_t>& lengths = length_sets[round % 7];
    // Fewer bytes where names of different lengths are to share words.
    const size_t alphabet = round % 7 == 3 ? 2 : 3;
    auto random_bytes = [&](size_t n) {
      std::string text;
      for (size_t i = 0; i < n; ++i) text += "AB_"[random() % alphabet];
      return text;
    };
    auto random_name = [&] { return random_bytes(lengths[random() % lengths.size()]); };
    DefineList list;
    std::vector<std::string> active;
    ASSERT_FALSE(list.AddDefine(random_name(), "v"));
    active.push_back(list.head()->Name);
    std::string buffer = random_bytes(64);
    for (int step = 0; step < 200; ++step) {
      const unsigned kind = random() % 10;
      if (kind == 0) {
        const std::string name = random_name();
        ASSERT_FALSE(list.AddDefine(name, "v"));
        if (std::find(active.begin(), active.end(), name) == active.end()) active.push_back(name);
      } else if (kind == 1) {
        const std::string name = random_name();
        list.RetireDefine(name);
        std::erase(active, name);
      } else if (kind == 2) {
        // A name, or other bytes, written where a lookup may have been made.
        const std::string piece = random() % 2 == 0 ? random_name() : random_bytes(4);
        const size_t at = random() % (buffer.size() - piece.size());
        buffer.replace(at, piece.size(), piece);
      } else if (kind < 6) {
        const size_t at = random() % buffer.size();
        list.PrefetchEntry(buffer.data() + at, buffer.size() - at);
      } else {
        const size_t from = random() % buffer.size();
        const std::string_view text =
            std::string_view(buffer).substr(from, random() % (buffer.size() - from + 1));
        ASSERT_EQ(Found(list, text), LiteralFound(active, text))
            << "[" << text << "] round " << round;
      }
    }
    taken_ahead += list.lookups_taken_ahead();
  }
  EXPECT_GT(taken_ahead, 1000);
}

// An occurrence that begins inside another is found wherever it begins
// past the first place where a name may begin inside the other: at that
// place, further on, at the other's last byte, with names of one length
// and of several; and again after a name added later begins inside one
// already searched for.
TEST(DefineListTest, FindsOccurrencesThatBeginInsideAnother) {
  struct Case {
    std::vector<std::string> names;
    std::string line;
    const char* found;
  };
  const Case cases[] = {
      {{"ABCDGHIJKL", "CDzzzzzzzz", "GHIJKLMNOP"}, "ABCDGHIJKLMNOP", "overlap"},
      {{"ABCDGHIJKL", "CDzzzzzzzz", "GHIJKLMNOP"}, "ABCDGHIJKL GHIJKLMNOP",
       "0:ABCDGHIJKL 11:GHIJKLMNOP"},
      {{"ABCDGHIJKL", "CDGHIJKLMN"}, "ABCDGHIJKLMN", "overlap"},
      {{"ABCDGHIJKL", "GHIJKLMNOP"}, "xABCDGHIJKLMNOP", "overlap"},
      {{"ABCDEFGHIJ", "JKLMNOPQRS"}, "ABCDEFGHIJKLMNOPQRS", "overlap"},
      {{"ABCDEFGHIJ", "JKLMNOPQRS"}, "ABCDEFGHIJ JKLMNOPQRS", "0:ABCDEFGHIJ 11:JKLMNOPQRS"},
      {{"ABCDG", "CDzzz", "GHIJK"}, "ABCDGHIJK", "overlap"},
      {{"ABCDG", "CDzzz", "GHIJK"}, "ABCDG GHIJK", "0:ABCDG 6:GHIJK"},
      {{"ABCDGHIJKL", "CDzz", "GHIJKLMNOPQRS"}, "ABCDGHIJKLMNOPQRS", "overlap"},
      {{"ABCDGHIJKL", "CDzz", "GHIJKLMNOPQRS"}, "ABCDGHIJKL CDzz", "0:ABCDGHIJKL 11:CDzz"},
      {{"ABCDGHIJKL", "L"}, "ABCDGHIJKL", "overlap"},
      // Names that share their first eight bytes: a name that begins inside
      // them, defined after or between them, or across their eighth byte.
      {{"HEADWORD_ONE", "HEADWORD_TWO", "ADWORD_TWO"}, "HEADWORD_TWO", "overlap"},
      {{"HEADWORD_ONE", "ADWORD_TWO", "HEADWORD_TWO"}, "HEADWORD_TWO", "overlap"},
      {{"HEADWORD_ONE", "ADWORD_TWO", "HEADWORD_TWO"}, "HEADWORD_ONE ADWORD_TWO",
       "0:HEADWORD_ONE 13:ADWORD_TWO"},
      {{"HEADWORD_ONE", "HEADWORD_TWO", "D_TWO_ZZZZ"}, "HEADWORD_TWO_ZZZZ", "overlap"},
      {{"HEADWORD_ONE", "D_TWO_ZZZZ", "HEADWORD_TWO"}, "HEADWORD_TWO_ZZZZ", "overlap"},
      {{"HEADWORD_ONE", "HEADWORD_TWO", "O"}, "HEADWORD_TWO", "overlap"},
      {{"OTHER_NAME", "HEADWORD_ONE", "HEADWORD_TXZ", "O"}, "HEADWORD_TXZ", "overlap"},
      {{"HEADWORD_ONE", "HEADWORD_TWO", "WORD_TWO"}, "HEADWORD_TWO", "overlap"},
  };
  for (const Case& c : cases) {
    DefineList list;
    for (const std::string& name : c.names) ASSERT_FALSE(list.AddDefine(name, "v"));
    EXPECT_EQ(Found(list, c.line), c.found) << c.line;
    EXPECT_EQ(LiteralFound(c.names, c.line), c.found) << c.line;
  }
  // Lists changed step by step ("+NAME" defines NAME, "-NAME" retires it;
  // after a step with a line, the line is searched): where a name may
  // begin inside another is known from its definition on, and found again
  // as names that begin elsewhere come and go.
  struct Step {
    const char* change;
    const char* line;
    const char* found;
  };
  const std::vector<std::vector<Step>> histories = {
      {{"+ABCDGHIJKL", nullptr, nullptr},
       {"+ZZZZZZZZZZ", "ABCDGHIJKLMNOP", "0:ABCDGHIJKL"},
       {"+GHIJKLMNOP", "ABCDGHIJKLMNOP", "overlap"}},
      {{"+HEADWORD_ONE", nullptr, nullptr},
       {"+HEADWORD_TWO", "HEADWORD_TWO", "0:HEADWORD_TWO"},
       {"+O", "HEADWORD_TWO", "overlap"},
       {"-O", nullptr, nullptr},
       {"+ZZZZ", "HEADWORD_TWO", "0:HEADWORD_TWO"},
       {"+ORD_TWO", "HEADWORD_TWO", "overlap"},
       {"+HEADWORD_SIX", nullptr, nullptr},
       {"+ORD_SIX", "HEADWORD_SIX", "overlap"},
       {"", "HEADWORD_ONE", "0:HEADWORD_ONE"}},
  };
  for (const std::vector<Step>& history : histories) {
    DefineList list;
    for (const Step& step : history) {
      const std::string_view change = step.change;
      if (change.starts_with('+')) {
        ASSERT_FALSE(list.AddDefine(change.substr(1), "v"));
      } else if (change.starts_with('-')) {
        list.RetireDefine(change.substr(1));
      }
      if (step.line != nullptr) {
        EXPECT_EQ(Found(list, step.line), step.found) << step.change;
      }
    }
  }
}

// A value put in place of a name may make an occurrence when it holds or
// begins a name, or when its first byte follows the byte before it in some
// name; a value that does neither stays so only until a name is added
// that holds its first byte.
TEST(DefineListTest, TellsWhetherAValueMayMakeAnOccurrence) {
  const struct {
    const char* value;
    const char* line;  // the value's name "VALUE_HOLDER" at 2
    bool may_make;
  } cases[] = {
      {"ZQ1", "x VALUE_HOLDER", false},
      {"ZQ1", "BAVALUE_HOLDER", true},
      {"ZQ1", "ABVALUE_HOLDER", false},
      {"(ZQ1)", "BAVALUE_HOLDER", false},
      {"ABLE_X", "x VALUE_HOLDER", true},
      {"1 ABL", "x VALUE_HOLDER", true},
      {"AZ", "x VALUE_HOLDER", false},
  };
  for (const auto& c : cases) {
    DefineList list;
    ASSERT_FALSE(list.AddDefine("ABLE_X", "1"));
    ASSERT_FALSE(list.AddDefine("BAZ_QUUX", "1"));
    ASSERT_FALSE(list.AddDefine("VALUE_HOLDER", c.value));
    DefineEntry* entry = list.FindActive("VALUE_HOLDER");
    list.RetireDefine("VALUE_HOLDER");
    const std::string_view line = c.line;
    EXPECT_EQ(list.ValueMayMake(*entry, line, 2), c.may_make) << c.value << " in " << c.line;
    // Asked again, from what the first question kept.
    EXPECT_EQ(list.ValueMayMake(*entry, line, 2), c.may_make) << c.value << " in " << c.line;
  }
  DefineList list;
  ASSERT_FALSE(list.AddDefine("ABLE_X", "1"));
  ASSERT_FALSE(list.AddDefine("VALUE_HOLDER", "ZQ1"));
  DefineEntry* entry = list.FindActive("VALUE_HOLDER");
  const std::string_view line = "BAVALUE_HOLDER";
  EXPECT_FALSE(list.ValueMayMake(*entry, line, 2));
  EXPECT_FALSE(list.ValueMayMake(*entry, line, 0));
  ASSERT_FALSE(list.AddDefine("BAZ_QUUX", "1"));
  EXPECT_TRUE(list.ValueMayMake(*entry, line, 2));
  EXPECT_FALSE(list.ValueMayMake(*entry, line, 0));
}

}  // namespace
}  // namespace marloven
