// SPDX-License-Identifier: MIT
//
// The bit maps of a read buffer made 32 bytes at a time with AVX2, each
// vector's bits written as half a word of each map. The program is built
// for any x86-64: only the functions marked for AVX2 here use it, and the
// mapper is taken only on a machine that has it.
#include <cpuid.h>
#include <immintrin.h>

#include <cstring>

#include "source/line_scan_maps.h"

namespace marloven {
namespace {

// What a mapping compares the bytes with, made once.
struct Avx2Constants {
  __m256i line_feed;
  // The marks by their low four bits, the table repeated in each half:
  // a byte below 0x80 is a mark where, with the bits of `mark_free` for
  // its low four bits set, it is the byte of `mark_byte` for them (";" and
  // "{" have the same low bits and differ only in the bit 0x40). The table
  // lookup gives 0 for the bytes from 0x80, which match none.
  __m256i mark_free, mark_byte;
  // Byte b is in range r where b + name_bias[r] is less than
  // name_limit[r], both taken as signed bytes: the bias takes the range's
  // first byte to -128. No range given to the kernel spans all 256 bytes,
  // whose limit would be 128.
  __m256i name_bias[kMaxNameRanges], name_limit[kMaxNameRanges];
};

// The bytes of v in the first kRanges ranges, as a mask of bytes.
template <size_t kRanges>
__attribute__((target("avx2"), always_inline)) inline __m256i InRanges(__m256i v,
                                                                       const Avx2Constants& c) {
  __m256i in = _mm256_cmpgt_epi8(c.name_limit[0], _mm256_add_epi8(v, c.name_bias[0]));
  for (size_t r = 1; r < kRanges; ++r) {
    in = _mm256_or_si256(
        in, _mm256_cmpgt_epi8(c.name_limit[r], _mm256_add_epi8(v, c.name_bias[r])));
  }
  return in;
}

// Where the maps go: their words as bytes, so that half a word is written
// as it is (the machine is little-endian: the low half comes first).
struct Avx2Maps {
  char* line_feeds;
  char* marks;
  char* name_starts;
};

// With more than one range, a name byte followed by another is found from
// the words of the name bytes, each carried until the next is made: a test
// of the next bytes in the vectors would cost a test of each range again.
template <size_t kRanges, bool kFollowed>
constexpr bool kCarried = kFollowed && kRanges > 1;

// Writes the bits of the 32 bytes at `p` into the maps from their byte
// `at`, with the first kRanges ranges. With kFollowed and one range, a
// name byte is kept only when the byte after it is one too: that byte,
// p[32], is read. Where that is found from the words instead (kCarried),
// the name bytes are returned, not written.
template <size_t kRanges, bool kFollowed>
__attribute__((target("avx2"), always_inline)) inline uint32_t Map32(const char* p,
                                                                 const Avx2Constants& c,
                                                                 Avx2Maps maps, size_t at) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const uint32_t line_feeds =
      static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, c.line_feed)));
  const __m256i freed = _mm256_or_si256(v, _mm256_shuffle_epi8(c.mark_free, v));
  const uint32_t marks = static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(freed, _mm256_shuffle_epi8(c.mark_byte, v))));
  uint32_t names = 0;
  if constexpr (kRanges == 1 && kFollowed) {
    // Both bytes are in the range where the greater of their biased values
    // is below the limit.
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
    const __m256i larger = _mm256_max_epi8(_mm256_add_epi8(v, c.name_bias[0]),
                                           _mm256_add_epi8(next, c.name_bias[0]));
    names = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(c.name_limit[0], larger)));
  } else if constexpr (kRanges > 0) {
    names = static_cast<uint32_t>(_mm256_movemask_epi8(InRanges<kRanges>(v, c)));
  }
  std::memcpy(maps.line_feeds + at, &line_feeds, 4);
  std::memcpy(maps.marks + at, &marks, 4);
  if constexpr (kCarried<kRanges, kFollowed>) return names;
  std::memcpy(maps.name_starts + at, &names, 4);
  return 0;
}

// Word w of the maps, for the 64 bytes at `p`. With kCarried, the word of
// name bytes before it is written, and this one's kept in *carried.
template <size_t kRanges, bool kFollowed>
__attribute__((target("avx2"), always_inline)) inline void Map64(const char* p,
                                                                 const Avx2Constants& c,
                                                                 Avx2Maps maps, size_t w,
                                                                 uint64_t* name_starts,
                                                                 uint64_t* carried) {
  const uint64_t low = Map32<kRanges, kFollowed>(p, c, maps, 8 * w);
  const uint64_t high = Map32<kRanges, kFollowed>(p + 32, c, maps, 8 * w + 4);
  if constexpr (kCarried<kRanges, kFollowed>) {
    const uint64_t names = low | high << 32;
    // Each bit of the word before with the next one beside it, as one
    // shift of the two words.
    using Pair = unsigned __int128;
    const uint64_t next = static_cast<uint64_t>((Pair{names} << 64 | *carried) >> 1);
    if (w > 0) name_starts[w - 1] = *carried & next;
    *carried = names;
  }
}

// The maps of the request, with its first kRanges ranges; with kFollowed,
// only the name bytes followed by another are kept.
template <size_t kRanges, bool kFollowed>
__attribute__((target("avx2"))) void MapAvx2(const ByteMapRequest& request,
                                             const ByteRange* ranges) {
  const char* const data = request.data;
  const size_t size = request.size;
  const Avx2Maps maps{reinterpret_cast<char*>(request.line_feeds),
                      reinterpret_cast<char*>(request.marks),
                      reinterpret_cast<char*>(request.name_starts)};

  Avx2Constants c;
  c.line_feed = _mm256_set1_epi8('\n');
  c.mark_free = _mm256_broadcastsi128_si256(
      _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0));
  constexpr char kNone = static_cast<char>(0xFF);  // no byte below 0x80
  c.mark_byte = _mm256_broadcastsi128_si256(
      _mm_setr_epi8(kNone, '!', kNone, kNone, kNone, kNone, '&', kNone, kNone, kNone, kNone, '{',
                    kNone, kNone, kNone, '/'));
  for (size_t r = 0; r < kRanges; ++r) {
    c.name_bias[r] = _mm256_set1_epi8(static_cast<char>(0x80 - ranges[r].low));
    c.name_limit[r] = _mm256_set1_epi8(static_cast<char>(ranges[r].span - 127));
  }

  // With kCarried, the name bytes of the word before, kept until the
  // first bit of the next is known.
  uint64_t* const name_starts = request.name_starts;
  uint64_t carried = 0;
  // The words whose bytes all have one more after them (read with
  // kFollowed); the last one, whole or not, is mapped from a copy filled
  // up with zero bytes, whose bits are then cleared.
  const size_t words = (size + 63) / 64;
  const size_t inner = words > 0 ? words - 1 : 0;
  size_t w = 0;
  if constexpr (kRanges > 0) {
    // With names the loop's own steps are a sizable part of what a word
    // costs: several words are made a turn.
    constexpr size_t kTurn = 8;
    for (; w + kTurn <= inner; w += kTurn) {
#pragma GCC unroll 8
      for (size_t k = 0; k < kTurn; ++k) {
        Map64<kRanges, kFollowed>(data + 64 * (w + k), c, maps, w + k, name_starts, &carried);
      }
    }
  }
  for (; w < inner; ++w) {
    Map64<kRanges, kFollowed>(data + 64 * w, c, maps, w, name_starts, &carried);
  }
  if (words == 0) return;
  const size_t rest = size - 64 * inner;
  alignas(32) char last[96] = {};
  std::memcpy(last, data + 64 * inner, rest);
  Map64<kRanges, kFollowed>(last, c, maps, inner, name_starts, &carried);
  const uint64_t kept = rest == 64 ? ~uint64_t{0} : (uint64_t{1} << rest) - 1;
  request.line_feeds[inner] &= kept;
  request.marks[inner] &= kept;
  if constexpr (kCarried<kRanges, kFollowed>) name_starts[inner] = carried & (carried >> 1);
  // The byte after the last one is none, which the zero byte after it in
  // the copy may be.
  name_starts[inner] &= kFollowed ? kept >> 1 : kept;
}

void MapBytesAvx2(const ByteMapRequest& request) {
  const bool followed = request.followed_only;
  const ByteRange* ranges = request.ranges;
  size_t count = request.range_count;
  // A range of all 256 bytes is taken as two of 128, whose limits a
  // signed byte holds; the others then add nothing.
  static constexpr ByteRange kHalves[2] = {{0, 127}, {128, 127}};
  for (size_t r = 0; r < count; ++r) {
    if (ranges[r].span == 255) {
      ranges = kHalves;
      count = 2;
      break;
    }
  }
  switch (count) {
    case 0: return MapAvx2<0, false>(request, ranges);
    case 1:
      return followed ? MapAvx2<1, true>(request, ranges) : MapAvx2<1, false>(request, ranges);
    case 2:
      return followed ? MapAvx2<2, true>(request, ranges) : MapAvx2<2, false>(request, ranges);
    default:
      static_assert(kMaxNameRanges == 3);
      return followed ? MapAvx2<3, true>(request, ranges) : MapAvx2<3, false>(request, ranges);
  }
}

// The vector registers' state the system saves and restores (bits 1 and 2:
// the 128-bit and the 256-bit halves).
__attribute__((target("xsave"))) uint64_t SavedVectorState() { return _xgetbv(0); }

// Whether the processor has AVX2 and the system keeps its registers. This
// asks the processor three questions, where __builtin_cpu_supports would
// have the C run-time ask it a dozen at every start of the program: in a
// virtual machine each one stops the machine for some microseconds.
bool HasAvx2() {
  unsigned eax, ebx, ecx, edx;
  const unsigned max_leaf = __get_cpuid_max(0, nullptr);
  if (max_leaf < 7) return false;
  __cpuid(1, eax, ebx, ecx, edx);
  if ((ecx & (bit_OSXSAVE | bit_AVX)) != (bit_OSXSAVE | bit_AVX)) return false;
  if ((SavedVectorState() & 6) != 6) return false;
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  return (ebx & bit_AVX2) != 0;
}

}  // namespace

ByteMapper Avx2ByteMapper() { return HasAvx2() ? &MapBytesAvx2 : nullptr; }

}  // namespace marloven
