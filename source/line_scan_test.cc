// SPDX-License-Identifier: MIT
#include "source/line_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace marloven {
namespace {

struct ScanCase {
  const char* name;
  std::string line;
  size_t cut;
  bool comment_opens, brace, operator_pair, name_byte;
};

// Names here may begin with "N" or "{".
TEST(LineScanTest, FindsWhatDecidesTheLine) {
  std::array<bool, 256> first{};
  first['N'] = true;
  first['{'] = true;
  LineScanner scanner;
  scanner.SetNameBytes(first, {}, true, 7);
  EXPECT_EQ(scanner.name_bytes_version(), 7u);
  const ScanCase cases[] = {
      {"Plain", "say x", 5, false, false, false, false},
      {"Empty", "", 0, false, false, false, false},
      {"RemarkCut", "a;b;;c/*d*/", 3, false, false, false, false},
      {"RemarkAtStart", ";;N{", 0, false, false, false, false},
      {"LoneSemicolonsStay", "a;b;", 4, false, false, false, false},
      {"CommentOpens", "x /* y */", 9, true, false, false, false},
      {"SlashAlone", "a / b * c", 9, false, false, false, false},
      {"CommentAfterCut", "x ;; /*", 2, false, false, false, false},
      {"Brace", "say {Time}", 10, false, true, false, true},
      {"And", "if a && b", 9, false, false, true, false},
      {"NotEqual", "if a != b", 9, false, false, true, false},
      {"SingleOperators", "a & b ! c = d", 13, false, false, false, false},
      {"PairAtEnd", "a&&", 3, false, false, true, false},
      {"NameByte", "x = N1", 6, false, false, false, true},
      {"NameByteAfterCut", "x ;; N1", 2, false, false, false, false},
      {"LowerIsNoName", "x = n1", 6, false, false, false, false},
  };
  for (const ScanCase& c : cases) {
    const LineFacts facts = scanner.Scan(c.line);
    EXPECT_EQ(facts.cut, c.cut) << c.name;
    EXPECT_EQ(facts.comment_opens, c.comment_opens) << c.name;
    EXPECT_EQ(facts.brace, c.brace) << c.name;
    EXPECT_EQ(facts.operator_pair, c.operator_pair) << c.name;
    EXPECT_EQ(facts.name_byte, c.name_byte) << c.name;
  }
  // A new set of first bytes replaces the old one.
  std::array<bool, 256> other{};
  other['n'] = true;
  scanner.SetNameBytes(other, {}, true, 8);
  EXPECT_TRUE(scanner.Scan("x = n1").name_byte);
  EXPECT_FALSE(scanner.Scan("x = N1").name_byte);
}

// The facts written out plainly, to check the scan of sixteen bytes at a
// time against: the text before the first ";;" (or line feed, when
// `line_feed` ends the line) and the pairs in it.
size_t ReferenceScan(const std::string& data, bool line_feed, const std::array<bool, 256>& first,
                     LineFacts* facts) {
  const size_t end = line_feed ? std::min(data.find('\n'), data.size()) : data.size();
  size_t cut = std::min(data.find(";;"), end);
  if (cut == std::string::npos) cut = end;
  const std::string text = data.substr(0, cut);
  facts->cut = cut;
  facts->comment_opens = text.find("/*") != std::string::npos;
  facts->comment_from = facts->comment_opens ? text.find("/*") : 0;
  const size_t close = facts->comment_opens ? text.find("*/", facts->comment_from + 2) : 0;
  facts->comment_to = close == std::string::npos ? 0 : close;
  facts->brace = text.find('{') != std::string::npos;
  facts->operator_pair = text.find("&&") != std::string::npos || text.find("!=") != std::string::npos;
  facts->name_byte = false;
  for (char c : text) facts->name_byte |= first[static_cast<unsigned char>(c)];
  return end;
}

// Fails unless the scan found what the reference found. Where the scan is
// not `exact`, it may report a name byte the reference does not (it only
// sends the line to the full search), never miss one. The scan of a line on
// its own need not know where the first comment closes (it then says 0).
void ExpectSameFacts(const LineFacts& got, const LineFacts& want, bool exact,
                     const std::string& where, bool buffered = true) {
  ASSERT_EQ(got.cut, want.cut) << where;
  ASSERT_EQ(got.comment_opens, want.comment_opens) << where;
  if (want.comment_opens) {
    ASSERT_EQ(got.comment_from, want.comment_from) << where;
    if (buffered || got.comment_to != 0) {
      ASSERT_EQ(got.comment_to, want.comment_to) << where;
    }
  }
  ASSERT_EQ(got.brace, want.brace) << where;
  ASSERT_EQ(got.operator_pair, want.operator_pair) << where;
  if (exact) {
    ASSERT_EQ(got.name_byte, want.name_byte) << where;
  } else if (want.name_byte) {
    ASSERT_TRUE(got.name_byte) << where;
  }
}

TEST(LineScanTest, MatchesPlainScanOnRandomLines) {
  std::mt19937 random(13);
  const std::string alphabet = ";/{&!=*\nxyABMZ\r az";
  // No name bytes, one range, three ranges, many (which the scanner holds
  // as a few wider ranges: it may then see a name byte where there is none,
  // never miss one).
  const std::vector<std::string> name_sets = {"", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "AB;xyz{", "AMZ;/xa*"};
  for (int round = 0; round < 20000; ++round) {
    std::array<bool, 256> first{};
    const bool exact = round % name_sets.size() != 3;
    for (char c : name_sets[round % name_sets.size()]) first[static_cast<unsigned char>(c)] = true;
    LineScanner scanner;
    scanner.SetNameBytes(first, {}, round % 2 == 0, 1);
    std::string data;
    const size_t length = random() % 90;
    for (size_t i = 0; i < length; ++i) {
      // Long stretches of a plain byte now and then, so that whole chunks
      // hold nothing.
      data += random() % 3 == 0 ? 'x' : alphabet[random() % alphabet.size()];
    }
    for (bool line_feed : {false, true}) {
      LineFacts want, got;
      const size_t want_end = ReferenceScan(data, line_feed, first, &want);
      const size_t got_end = scanner.ScanTo(data.data(), data.size(), line_feed, &got);
      const std::string where = "[" + data + "] " + std::to_string(line_feed);
      ASSERT_EQ(got_end, want_end) << where;
      ASSERT_NO_FATAL_FAILURE(ExpectSameFacts(got, want, exact, where, false));
    }
  }
}

// Lines taken one after another from the rest of a buffer, as the reader
// hands them out, with the set of name bytes changing now and then: the bit
// maps made for the buffer give what a plain scan of each line gives.
TEST(LineScanTest, BufferedScanMatchesPlainScan) {
  std::mt19937 random(14);
  const std::string alphabet = ";/{&!=*\n\nxyABMZ\r az";
  // Sets of no range, one, three, two, and more than the scanner keeps.
  const std::vector<std::string> name_sets = {"", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "AB;xyz{", "AB{",
                                              "AMZ;/xa*"};
  const size_t inexact_set = name_sets.size() - 1;
  // One scanner for every round, so that maps made for a longer buffer
  // are made again for a shorter one.
  LineScanner scanner;
  for (int round = 0; round < 3000; ++round) {
    std::array<bool, 256> first{};
    uint64_t version = 1;
    std::array<bool, 256> second{};
    bool any_second = false;
    bool exact = true;
    auto pick_names = [&] {
      first.fill(false);
      second.fill(false);
      const size_t first_set = random() % name_sets.size();
      const size_t second_set = random() % name_sets.size();
      exact = first_set != inexact_set && second_set != inexact_set;
      for (char c : name_sets[first_set]) first[static_cast<unsigned char>(c)] = true;
      for (char c : name_sets[second_set]) second[static_cast<unsigned char>(c)] = true;
      any_second = random() % 4 == 0;
      scanner.SetNameBytes(first, second, any_second, ++version);
    };
    pick_names();
    std::string data;
    const size_t length = random() % 700;
    for (size_t i = 0; i < length; ++i) {
      data += random() % 3 == 0 ? 'x' : alphabet[random() % alphabet.size()];
    }
    size_t at = 0;
    bool fresh = true;
    while (at < data.size()) {
      if (random() % 10 == 0) pick_names();
      LineFacts want, got;
      const std::string rest = data.substr(at);
      const size_t want_end = ReferenceScan(rest, true, first, &want);
      // Here a name byte counts only before a possible second byte.
      want.name_byte = false;
      for (size_t i = 0; i < want.cut; ++i) {
        want.name_byte |= first[static_cast<unsigned char>(rest[i])] &&
                          (any_second || second[static_cast<unsigned char>(rest[i + 1])]);
      }
      const size_t got_end = scanner.ScanBuffered(data.data() + at, rest.size(), fresh, &got);
      fresh = false;
      ASSERT_EQ(got_end, want_end) << round << " at " << at;
      if (got_end == rest.size()) break;  // the reader scans such a line itself
      const std::string where = std::to_string(round) + " [" + rest.substr(0, want_end) + "]";
      ASSERT_NO_FATAL_FAILURE(ExpectSameFacts(got, want, exact, where));
      // No name begins before the place the scan gives.
      for (size_t i = 0; got.name_byte && i < got.name_from; ++i) {
        ASSERT_FALSE(first[static_cast<unsigned char>(rest[i])] &&
                     (any_second || second[static_cast<unsigned char>(rest[i + 1])]))
            << where << " at " << i;
      }
      at += got_end + 1;
    }
  }
}

// A buffer long enough to be mapped the fastest way the machine has, the
// set of name bytes changing now and then (so that the rest is mapped
// again, the way the shortest rests are mapped too): every line's facts are
// those of a plain scan of it. One of the sets has every second byte among
// the first ones, so that the map keeps only first bytes followed by
// another.
TEST(LineScanTest, LongBufferedScanMatchesPlainScan) {
  std::mt19937 random(15);
  const std::string alphabet = ";/{&!=*\n\nxyABMZ\r az";
  std::string data;
  while (data.size() < 150000) {
    data += random() % 3 == 0 ? 'x' : alphabet[random() % alphabet.size()];
  }
  struct NameSet {
    const char* first;
    const char* second;
    bool any_second;
    bool exact;  // the first bytes make at most three ranges
  };
  const NameSet sets[] = {{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABMZ", false, true},
                          {"", "", false, true},
                          {"AB{", "xyz", false, true},
                          {"AMZ;/xa*", "", true, false},
                          {"AB;xyz{", "AB;", false, true}};
  LineScanner scanner;
  size_t set = 0;
  std::array<bool, 256> first{}, second{};
  auto pick_names = [&](size_t s) {
    first.fill(false);
    second.fill(false);
    for (const char* c = sets[s].first; *c != 0; ++c) first[static_cast<unsigned char>(*c)] = true;
    for (const char* c = sets[s].second; *c != 0; ++c) second[static_cast<unsigned char>(*c)] = true;
    scanner.SetNameBytes(first, second, sets[s].any_second, s + 1);
  };
  pick_names(set);
  size_t at = 0, next_change = 30000;
  bool fresh = true;
  while (at < data.size()) {
    if (at >= next_change) {
      set = (set + 1) % std::size(sets);
      pick_names(set);
      next_change += 30000;
    }
    LineFacts got;
    const size_t got_end = scanner.ScanBuffered(data.data() + at, data.size() - at, fresh, &got);
    fresh = false;
    const size_t line_feed = data.find('\n', at);
    if (line_feed == std::string::npos) {
      ASSERT_EQ(got_end, data.size() - at) << "at " << at;
      break;
    }
    // The line with its line feed, which a name's first byte may stand before.
    const std::string line = data.substr(at, line_feed + 1 - at);
    LineFacts want;
    ASSERT_EQ(got_end, ReferenceScan(line, true, first, &want)) << "at " << at;
    want.name_byte = false;
    for (size_t i = 0; i < want.cut; ++i) {
      want.name_byte |= first[static_cast<unsigned char>(line[i])] &&
                        (sets[set].any_second || second[static_cast<unsigned char>(line[i + 1])]);
    }
    const std::string where = "at " + std::to_string(at) + " [" + line + "]";
    ASSERT_NO_FATAL_FAILURE(ExpectSameFacts(got, want, sets[set].exact, where));
    for (size_t i = 0; got.name_byte && i < got.name_from; ++i) {
      ASSERT_FALSE(first[static_cast<unsigned char>(line[i])] &&
                   (sets[set].any_second || second[static_cast<unsigned char>(line[i + 1])]))
          << where << " at " << i;
    }
    at = line_feed + 1;
  }
}

// Whether a name may begin at line[i]: a first byte followed by a second.
bool NameBeginsAt(const std::string& data, size_t i, const std::array<bool, 256>& first,
                  const std::array<bool, 256>& second, bool any_second) {
  return i + 1 < data.size() && first[static_cast<unsigned char>(data[i])] &&
         (any_second || second[static_cast<unsigned char>(data[i + 1])]);
}

// Buffers of the lengths around whole words of the maps (the end of the
// region in the last bit of a word, in the first of the next, or alone in a
// word of its own), with or without a line feed last, and the last line a
// name: each line is found where it ends, a line that runs to the end is
// told so, and the place of the next name byte past a line (where its entry
// is asked for from memory) is a first byte, with no name beginning before
// it. Regions are mapped the portable way until a long one comes, the
// fastest way from there on: one scanner takes short buffers only, the
// other a long one first, and every scanner takes the longer buffers before
// the shorter ones, so that its maps hold words of older regions past the
// end of each new one.
TEST(LineScanTest, BufferedScanKeepsToTheRegionsEnd) {
  std::array<bool, 256> first{}, second{};
  for (char c = 'A'; c <= 'Z'; ++c) first[static_cast<unsigned char>(c)] = true;
  for (char c : {'B', 'Q'}) second[static_cast<unsigned char>(c)] = true;
  const size_t short_sizes[] = {257, 256, 255, 193, 192, 191, 129, 128, 127, 65, 64, 63, 2, 1};
  const size_t long_sizes[] = {40001, 40000, 39999, 32833, 32832, 32831, 32769, 32768};
  for (bool long_first : {false, true}) {
    LineScanner scanner;
    scanner.SetNameBytes(first, second, false, 1);
    std::vector<size_t> sizes;
    if (long_first) sizes.assign(std::begin(long_sizes), std::end(long_sizes));
    sizes.insert(sizes.end(), std::begin(short_sizes), std::end(short_sizes));
    for (size_t size : sizes) {
      for (const char* last : {"\n", "x", "AB", "AB\n", "\n\n"}) {
        // Lines of a few lengths, some with names at their start or
        // further on (and capitals that are none), up to the last bytes.
        std::string data;
        for (size_t line = 0; data.size() < size; ++line) {
          if (line % 3 == 0) data += "AB";
          data += std::string(line % 7 * 9, 'x');
          data += line % 2 == 0 ? " ABC Ax" : " Ax";
          data += '\n';
        }
        const std::string tail = last;
        data.resize(size >= tail.size() ? size - tail.size() : 0);
        data += tail;
        data.resize(size);
        const std::string where = std::to_string(size) + (long_first ? " long first" : "") +
                                  " ending [" + tail + "]";
        size_t at = 0;
        bool fresh = true;
        while (at < data.size()) {
          LineFacts facts;
          const size_t end =
              scanner.ScanBuffered(data.data() + at, data.size() - at, fresh, &facts);
          fresh = false;
          const size_t line_feed = data.find('\n', at);
          if (line_feed == std::string::npos) {
            ASSERT_EQ(end, data.size() - at) << where << " at " << at;
            break;
          }
          ASSERT_EQ(end, line_feed - at) << where << " at " << at;
          size_t left = 0;
          const char* ahead = scanner.NextNameByte(&left);
          size_t next = data.size();
          if (ahead != nullptr) {
            next = static_cast<size_t>(ahead - data.data());
            ASSERT_GT(next, line_feed) << where << " at " << at;
            ASSERT_LT(next, data.size()) << where << " at " << at;
            ASSERT_EQ(left, data.size() - next) << where << " at " << at;
            ASSERT_TRUE(first[static_cast<unsigned char>(data[next])]) << where << " at " << at;
          }
          for (size_t i = line_feed + 1; i < next; ++i) {
            ASSERT_FALSE(NameBeginsAt(data, i, first, second, false))
                << where << " at " << at << ": a name at " << i << " is passed over";
          }
          at = line_feed + 1;
        }
      }
    }
  }
}

// Where the first bytes of names make ranges that hold the line feed (a
// few control bytes among them, joined), the byte after a line's end
// begins no name of that line, and the next line is searched from its own
// start: "Ab" in the second line is found where it stands.
TEST(LineScanTest, LineFeedInTheRangesOfFirstBytesBeginsNoName) {
  std::array<bool, 256> first{}, second{};
  for (int c : {0x08, 0x0B, int{'0'}, int{'A'}, int{'a'}}) first[static_cast<size_t>(c)] = true;
  for (int c : {int{'x'}, int{'b'}}) second[static_cast<size_t>(c)] = true;
  LineScanner scanner;
  scanner.SetNameBytes(first, second, false, 1);
  const std::string buffer = "say zz\nbAb\n";
  LineFacts facts;
  ASSERT_EQ(scanner.ScanBuffered(buffer.data(), buffer.size(), true, &facts), 6u);
  EXPECT_FALSE(facts.name_byte);
  ASSERT_EQ(scanner.ScanBuffered(buffer.data() + 7, buffer.size() - 7, false, &facts), 3u);
  EXPECT_TRUE(facts.name_byte);
  EXPECT_EQ(facts.name_from, 1u);
}

// One buffer freed and another given the same addresses, as when an
// include ends and the next file is read: a call that does not go on where
// the last one stopped maps the bytes anew, even when not told they are
// fresh.
TEST(LineScanTest, BufferedScanTrustsItsMapsOnlyWhereTheLastCallStopped) {
  LineScanner scanner;
  char buffer[] = "a\nb\nc\nxxxxxxxx\n";
  const size_t size = sizeof buffer - 1;
  LineFacts facts;
  ASSERT_EQ(scanner.ScanBuffered(buffer, size, true, &facts), 1u);
  std::memcpy(buffer, "a\nb\nc\n/* x */ \n", size);
  ASSERT_EQ(scanner.ScanBuffered(buffer + 6, size - 6, false, &facts), 8u);
  EXPECT_TRUE(facts.comment_opens);
}

}  // namespace
}  // namespace marloven
