// SPDX-License-Identifier: MIT
//
// The bit maps of a read buffer made 64 bytes at a time, in two vectors of
// 32 with AVX2. The program is built for any x86-64: only the functions
// marked for AVX2 here use it, and the mapper is taken only on a machine
// that has it.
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
  // Byte b is out of range r where b + name_bias[r] is greater than
  // name_limit[r], both taken as signed bytes.
  __m256i name_bias[kMaxNameRanges], name_limit[kMaxNameRanges];
};

// The words of the three maps for 64 bytes.
struct Avx2Words {
  uint64_t line_feeds, marks, names;
};

// The words for the 64 bytes at `p`, with the first kRanges ranges.
template <size_t kRanges>
__attribute__((target("avx2"), always_inline)) inline Avx2Words Map64(const char* p,
                                                                      const Avx2Constants& c) {
  uint64_t line_feeds[2], marks[2], outside[2] = {0, 0};
  for (size_t half = 0; half < 2; ++half) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * half));
    line_feeds[half] =
        static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, c.line_feed)));
    const __m256i freed = _mm256_or_si256(v, _mm256_shuffle_epi8(c.mark_free, v));
    marks[half] = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(freed, _mm256_shuffle_epi8(c.mark_byte, v))));
    if constexpr (kRanges > 0) {
      __m256i out = _mm256_cmpgt_epi8(_mm256_add_epi8(v, c.name_bias[0]), c.name_limit[0]);
      for (size_t r = 1; r < kRanges; ++r) {
        out = _mm256_and_si256(
            out, _mm256_cmpgt_epi8(_mm256_add_epi8(v, c.name_bias[r]), c.name_limit[r]));
      }
      outside[half] = static_cast<uint32_t>(_mm256_movemask_epi8(out));
    }
  }
  Avx2Words words;
  words.line_feeds = line_feeds[0] | line_feeds[1] << 32;
  words.marks = marks[0] | marks[1] << 32;
  words.names = kRanges > 0 ? ~(outside[0] | outside[1] << 32) : 0;
  return words;
}

// The maps of the request, with its first kRanges ranges; with kFollowed,
// only the name bytes followed by another are kept, which is known for a
// word once the next one is made.
template <size_t kRanges, bool kFollowed>
__attribute__((target("avx2"))) void MapAvx2(const ByteMapRequest& request) {
  const char* const data = request.data;
  const size_t size = request.size;
  uint64_t* const line_feeds = request.line_feeds;
  uint64_t* const marks = request.marks;
  uint64_t* const name_starts = request.name_starts;

  Avx2Constants c;
  c.line_feed = _mm256_set1_epi8('\n');
  c.mark_free = _mm256_broadcastsi128_si256(
      _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0));
  constexpr char kNone = static_cast<char>(0xFF);  // no byte below 0x80
  c.mark_byte = _mm256_broadcastsi128_si256(
      _mm_setr_epi8(kNone, '!', kNone, kNone, kNone, kNone, '&', kNone, kNone, kNone, kNone, '{',
                    kNone, kNone, kNone, '/'));
  for (size_t r = 0; r < kRanges; ++r) {
    const ByteRange range = request.ranges[r];
    c.name_bias[r] = _mm256_set1_epi8(static_cast<char>(0x80 - range.low));
    c.name_limit[r] = _mm256_set1_epi8(static_cast<char>(range.span ^ 0x80));
  }

  // The names of the word before, until the first bit of the next is
  // known, and where they go (nowhere, before the first word).
  uint64_t names_before = 0, nowhere;
  uint64_t* names_before_at = &nowhere;
  auto put = [&](size_t w, const Avx2Words& words) {
    line_feeds[w] = words.line_feeds;
    marks[w] = words.marks;
    if constexpr (kFollowed) {
      *names_before_at = names_before & ((names_before >> 1) | (words.names << 63));
      names_before = words.names;
      names_before_at = name_starts + w;
    } else {
      name_starts[w] = words.names;
    }
  };
  const size_t whole = size / 64;
  for (size_t w = 0; w < whole; ++w) put(w, Map64<kRanges>(data + 64 * w, c));
  // The last bytes are mapped from a copy filled up with zero bytes, whose
  // bits are then cleared.
  if (const size_t rest = size % 64; rest != 0) {
    alignas(32) char last[64] = {};
    std::memcpy(last, data + 64 * whole, rest);
    Avx2Words words = Map64<kRanges>(last, c);
    const uint64_t kept = (uint64_t{1} << rest) - 1;
    words.line_feeds &= kept;
    words.marks &= kept;
    words.names &= kept;
    put(whole, words);
  }
  if constexpr (kFollowed) *names_before_at = names_before & (names_before >> 1);
}

void MapBytesAvx2(const ByteMapRequest& request) {
  const bool followed = request.followed_only;
  switch (request.range_count) {
    case 0: return MapAvx2<0, false>(request);
    case 1: return followed ? MapAvx2<1, true>(request) : MapAvx2<1, false>(request);
    case 2: return followed ? MapAvx2<2, true>(request) : MapAvx2<2, false>(request);
    default:
      static_assert(kMaxNameRanges == 3);
      return followed ? MapAvx2<3, true>(request) : MapAvx2<3, false>(request);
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
