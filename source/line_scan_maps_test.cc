// SPDX-License-Identifier: MIT
#include "source/line_scan_maps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace marloven {
namespace {

struct Maps {
  std::vector<uint64_t> line_feeds, marks, name_starts;
};

bool InRanges(unsigned char byte, const std::vector<ByteRange>& ranges) {
  for (const ByteRange& r : ranges) {
    if (byte >= r.low && byte <= r.low + r.span) return true;
  }
  return false;
}

// The maps written out bit by bit, as they are defined.
Maps PlainMaps(const unsigned char* data, size_t size, const std::vector<ByteRange>& ranges,
               bool followed_only) {
  const size_t words = (size + 63) / 64;
  Maps maps{std::vector<uint64_t>(words), std::vector<uint64_t>(words),
            std::vector<uint64_t>(words)};
  for (size_t i = 0; i < size; ++i) {
    const uint64_t bit = uint64_t{1} << (i % 64);
    const unsigned char byte = data[i];
    if (byte == '\n') maps.line_feeds[i / 64] |= bit;
    if (std::strchr(";/&!{", byte) != nullptr && byte != 0) maps.marks[i / 64] |= bit;
    if (InRanges(byte, ranges) &&
        (!followed_only || (i + 1 < size && InRanges(data[i + 1], ranges)))) {
      maps.name_starts[i / 64] |= bit;
    }
  }
  return maps;
}

// Fails unless `mapper` makes the maps of data[0, size) as defined, and
// writes no word past them.
void ExpectMaps(ByteMapper mapper, const unsigned char* data, size_t size,
                const std::vector<ByteRange>& ranges, bool followed_only,
                const std::string& where) {
  const Maps want = PlainMaps(data, size, ranges, followed_only);
  const size_t words = want.line_feeds.size();
  constexpr size_t kGuard = 2;
  constexpr uint64_t kUntouched = 0xA5A5A5A5A5A5A5A5ull;
  Maps got{std::vector<uint64_t>(words + kGuard, kUntouched),
           std::vector<uint64_t>(words + kGuard, kUntouched),
           std::vector<uint64_t>(words + kGuard, kUntouched)};
  mapper(ByteMapRequest{reinterpret_cast<const char*>(data), size, ranges.data(), ranges.size(),
                        followed_only, got.line_feeds.data(), got.marks.data(),
                        got.name_starts.data()});
  for (size_t w = 0; w < words + kGuard; ++w) {
    const std::string at = where + " word " + std::to_string(w);
    const bool past = w >= words;
    ASSERT_EQ(got.line_feeds[w], past ? kUntouched : want.line_feeds[w]) << at << " line feeds";
    ASSERT_EQ(got.marks[w], past ? kUntouched : want.marks[w]) << at << " marks";
    ASSERT_EQ(got.name_starts[w], past ? kUntouched : want.name_starts[w]) << at << " names";
  }
}

// Random buffers of every length up to a few words and at every alignment,
// with none to three ranges (of one byte, of all of them, at either end,
// overlapping), keeping every name byte or only the followed ones. The bytes
// are mostly those close to what is looked for: the marks and the line
// feed, bytes that share their low four bits or differ from them in one
// high bit, the ends of the ranges and the bytes beside them.
void ExpectMapsOnRandomBuffers(ByteMapper mapper) {
  std::mt19937 random(21);
  const std::vector<unsigned char> near = {';',  '/',  '&',  '!',  '{',  '\n', 0x1B, 0x2B, 0x5B,
                                           0xBB, 0xFB, 0x01, 0x61, 0xA1, 0x06, 0x66, 0x0F, 0x6F,
                                           0xAF, 0x0A, 0x1A, 0x8A, 0x00, 0xFF, 0x80, 0x7F, 'x'};
  auto pick_ranges = [&](size_t count) {
    std::vector<ByteRange> ranges;
    for (size_t r = 0; r < count; ++r) {
      ByteRange range;
      switch (random() % 6) {
        case 0: range = {'A', 'Z' - 'A'}; break;
        case 1: range = {0, 255}; break;
        case 2: range = {static_cast<uint8_t>(random() % 256), 0}; break;
        case 3: range = {0, static_cast<uint8_t>(random() % 256)}; break;
        default: {
          const unsigned low = random() % 256;
          range = {static_cast<uint8_t>(low), static_cast<uint8_t>(random() % (256 - low))};
          break;
        }
      }
      ranges.push_back(range);
    }
    return ranges;
  };
  std::vector<size_t> sizes;
  for (size_t size = 0; size <= 260; ++size) sizes.push_back(size);
  // Around the ends of five to twenty words: a mapper may make several
  // words a turn, and finish the last ones by themselves.
  for (size_t words = 5; words <= 20; ++words) {
    for (size_t size : {64 * words - 1, 64 * words, 64 * words + 1}) sizes.push_back(size);
  }
  for (size_t size : {4095, 4096, 4097, 70000}) sizes.push_back(size);
  size_t round = 0;
  for (size_t size : sizes) {
    for (size_t align = 0; align < 32; ++align, ++round) {
      const std::vector<ByteRange> ranges = pick_ranges(round % (kMaxNameRanges + 1));
      std::vector<unsigned char> edges = near;
      for (const ByteRange& r : ranges) {
        for (int edge : {r.low - 1, int{r.low}, r.low + r.span, r.low + r.span + 1}) {
          edges.push_back(static_cast<unsigned char>(edge));
        }
      }
      // The buffer ends where its memory does, so that a read past it is
      // caught where the build checks memory.
      std::unique_ptr<unsigned char[]> memory(new unsigned char[align + size]);
      unsigned char* data = memory.get() + align;
      const bool runs = random() % 4 == 0;  // long runs of one byte
      for (size_t i = 0; i < size; ++i) {
        if (runs && i > 0 && random() % 8 != 0) {
          data[i] = data[i - 1];
        } else {
          data[i] = random() % 4 == 0 ? static_cast<unsigned char>(random())
                                      : edges[random() % edges.size()];
        }
      }
      const bool followed_only = random() % 2 == 0;
      std::string where = "size " + std::to_string(size) + " at " + std::to_string(align) +
                          (followed_only ? " followed only, ranges" : ", ranges");
      for (const ByteRange& r : ranges) {
        // Appended piece by piece: GCC 12 at -O3 wrongly warns about
        // " " + std::to_string(...).
        where += ' ';
        where += std::to_string(r.low);
        where += '+';
        where += std::to_string(r.span);
      }
      ASSERT_NO_FATAL_FAILURE(ExpectMaps(mapper, data, size, ranges, followed_only, where));
      if (size >= 4096) break;  // the long buffers at one alignment
    }
  }
}

TEST(LineScanMapsTest, PortableMapsAreAsDefined) {
  ExpectMapsOnRandomBuffers(&MapBytesPortable);
}

TEST(LineScanMapsTest, Avx2MapsAreAsDefined) {
  const ByteMapper avx2 = Avx2ByteMapper();
  if (avx2 == nullptr) GTEST_SKIP() << "no AVX2 here";
  ExpectMapsOnRandomBuffers(avx2);
}

// Each byte value throughout a buffer, and at every other place of one,
// both in whole words and in the last bytes after them, with the ranges of
// one test after another.
TEST(LineScanMapsTest, EveryByteValue) {
  std::vector<std::pair<const char*, ByteMapper>> mappers = {{"portable", &MapBytesPortable}};
  if (const ByteMapper avx2 = Avx2ByteMapper(); avx2 != nullptr) mappers.push_back({"avx2", avx2});
  const std::vector<ByteRange> ranges = {{0x20, 0x1F}, {0x7B, 0x04}, {0xC0, 0x3F}};
  for (const auto& [name, mapper] : mappers) {
    for (unsigned value = 0; value < 256; ++value) {
      for (bool every_other : {false, true}) {
        unsigned char data[150];
        for (size_t i = 0; i < sizeof data; ++i) {
          data[i] = every_other && i % 2 == 1 ? 'x' : static_cast<unsigned char>(value);
        }
        const std::string where = std::string(name) + " byte " + std::to_string(value) +
                                  (every_other ? " at every other place" : "");
        for (size_t count = 0; count <= kMaxNameRanges; ++count) {
          const std::vector<ByteRange> some(ranges.begin(),
                                            ranges.begin() + static_cast<long>(count));
          for (bool followed_only : {false, true}) {
            ASSERT_NO_FATAL_FAILURE(
                ExpectMaps(mapper, data, sizeof data, some, followed_only, where));
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace marloven
