// SPDX-License-Identifier: MIT
#include "source/line_scan.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <utility>
#include <vector>

// The vector helpers below take and return vectors by value. Where the
// machine's base has no vector registers (32-bit x86) GCC warns that such
// calls pass them otherwise than with them; these are all inline within this
// file, so that no call crosses it.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace marloven {
namespace {

constexpr uint8_t kSemicolon = 1;
constexpr uint8_t kSlash = 2;
constexpr uint8_t kBrace = 4;
constexpr uint8_t kAmpersand = 8;
constexpr uint8_t kBang = 16;
constexpr uint8_t kNameByte = 32;
constexpr uint8_t kLineFeed = 64;

// Sixteen bytes at a time, in the compiler's portable vector type.
typedef uint8_t Bytes16 __attribute__((vector_size(16)));
constexpr size_t kChunk = 16;

inline Bytes16 Load(const char* p) {
  Bytes16 v;
  std::memcpy(&v, p, kChunk);
  return v;
}

// The chunk's comparison as two words of eight lanes, a byte for each: the
// first lane in the lowest byte, whatever the machine's byte order.
inline void Lanes(Bytes16 mask, uint64_t* low, uint64_t* high) {
  std::memcpy(low, &mask, 8);
  std::memcpy(high, reinterpret_cast<const char*>(&mask) + 8, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  *low = __builtin_bswap64(*low);
  *high = __builtin_bswap64(*high);
#endif
}

// The lanes of a chunk's comparison as sixteen bits, the first byte lowest.
inline uint64_t Bits(Bytes16 mask) {
#if defined(__SSE2__)
  __m128i lanes;
  std::memcpy(&lanes, &mask, sizeof lanes);
  return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(lanes)));
#else
  uint64_t low, high;
  Lanes(mask, &low, &high);
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kGather = 0x0102040810204080ull;
  return (((low & kOnes) * kGather) >> 56) | ((((high & kOnes) * kGather) >> 56) << 8);
#endif
}

}  // namespace

void MapBytesPortable(const ByteMapRequest& request) {
  const char* const data = request.data;
  const size_t size = request.size;
  const size_t range_count = request.range_count;
  uint64_t* const line_feeds = request.line_feeds;
  uint64_t* const marks = request.marks;
  uint64_t* const name_starts = request.name_starts;
  const size_t words = (size + 63) >> 6;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  size_t i = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // The ranges as vectors, made once; the unused ones repeat the first, so
  // that the loops over them have a fixed length: none, one or all.
  Bytes16 name_low[kMaxNameRanges], name_span[kMaxNameRanges];
  for (size_t r = 0; r < kMaxNameRanges; ++r) {
    const ByteRange name = range_count > 0 ? request.ranges[r < range_count ? r : 0] : ByteRange{};
    for (size_t lane = 0; lane < kChunk; ++lane) {
      name_low[r][lane] = name.low;
      name_span[r][lane] = name.span;
    }
  }
  auto chunks = [&]<size_t kNames>() {
    for (; i + 64 <= size; i += 64) {
      uint64_t lf = 0, mark = 0, name = 0;
      for (size_t part = 0; part < 64; part += kChunk) {
        const Bytes16 v = Load(data + i + part);
        lf |= Bits((Bytes16)(v == '\n')) << part;
        mark |= Bits((Bytes16)((v == ';') | (v == '/') | (v == '&') | (v == '!') | (v == '{'))) << part;
        if constexpr (kNames > 0) {
          Bytes16 names = {};
          for (size_t r = 0; r < kNames; ++r) {
            names |= (Bytes16)((Bytes16)(v - name_low[r]) <= name_span[r]);
          }
          name |= Bits(names) << part;
        }
      }
      const size_t w = i >> 6;
      line_feeds[w] = lf;
      marks[w] = mark;
      name_starts[w] = name;
    }
  };
  switch (range_count) {
    case 0: chunks.template operator()<0>(); break;
    case 1: chunks.template operator()<1>(); break;
    default: chunks.template operator()<kMaxNameRanges>(); break;
  }
#endif
  // The word the loop above stopped in, and the ones after it, are set bit
  // by bit.
  for (uint64_t* map : {line_feeds, marks, name_starts}) {
    std::fill(map + (i >> 6), map + words, 0);
  }
  for (; i < size; ++i) {
    const unsigned char byte = bytes[i];
    const size_t w = i >> 6;
    const uint64_t bit = uint64_t{1} << (i & 63);
    for (size_t r = 0; r < range_count; ++r) {
      if (static_cast<uint8_t>(byte - request.ranges[r].low) <= request.ranges[r].span) {
        name_starts[w] |= bit;
        break;
      }
    }
    switch (byte) {
      case '\n': line_feeds[w] |= bit; break;
      case ';': case '/': case '&': case '!': case '{': marks[w] |= bit; break;
      default: break;
    }
  }
  if (request.followed_only && words > 0) {
    for (size_t w = 0; w + 1 < words; ++w) {
      name_starts[w] &= (name_starts[w] >> 1) | (name_starts[w + 1] << 63);
    }
    name_starts[words - 1] &= name_starts[words - 1] >> 1;
  }
}

ByteMapper ChosenByteMapper() {
  static const ByteMapper chosen = [] {
    const ByteMapper avx2 = Avx2ByteMapper();
    return avx2 != nullptr ? avx2 : &MapBytesPortable;
  }();
  return chosen;
}

void LineScanner::MapRegion(const char* data, size_t size) {
  region_ = data;
  region_size_ = size;
  continues_at_ = data;
  const size_t words = (size + 63) >> 6;
  // The maps keep their memory from one region to the next; the mapper
  // writes every word below `words`, so none is cleared first.
  for (std::vector<uint64_t>* map : {&line_feeds_, &marks_, &name_starts_}) {
    if (map->size() < words + 1) map->resize(words + 1);
  }
  if (fast_mapper_ == nullptr && size >= kMinFastMappedRegion) fast_mapper_ = ChosenByteMapper();
  const ByteMapper mapper = fast_mapper_ != nullptr ? fast_mapper_ : &MapBytesPortable;
  // When every possible second byte may begin a name as well, a name can
  // begin only at a first byte followed by another: the map keeps only
  // those, so that the lines are not looked at for each first byte
  // followed by some other (a capital letter in a word of small ones, when
  // names are of capitals).
  mapper(ByteMapRequest{data, size, ranges_.data(), ranges_count_, seconds_among_firsts_,
                        line_feeds_.data(), marks_.data(), name_starts_.data()});
  // The bit past the last byte ends every search.
  const uint64_t end_bit = uint64_t{1} << (size & 63);
  for (std::vector<uint64_t>* map : {&line_feeds_, &marks_, &name_starts_}) {
    uint64_t& word = (*map)[size >> 6];
    word = (size & 63) == 0 ? end_bit : word | end_bit;
  }
  line_feed_word_ = 0;
  line_feed_bits_ = line_feeds_[0];
}

size_t LineScanner::ScanNewRegion(const char* data, size_t size, LineFacts* facts) {
  if (size > kMaxMappedRegion) {
    ForgetRegion();
    return ScanTo(data, size, true, facts);
  }
  MapRegion(data, size);
  next_mark_ = NextBit(marks_, 0);
  next_name_ = NextBit(name_starts_, 0);
  return ScanMapped(data, facts);
}

size_t LineScanner::VisitMarks(size_t line_feed, LineFacts* facts) {
  // Each byte that may matter and the byte after it (at most the line feed)
  // tell what it is.
  size_t cut = line_feed;
  const auto* bytes = reinterpret_cast<const unsigned char*>(region_);
  while (next_mark_ < line_feed) {
    const size_t at = next_mark_;
    next_mark_ = NextBit(marks_, at + 1);
    const unsigned char next = bytes[at + 1];
    switch (bytes[at]) {
      case ';':
        if (next == ';') cut = at;
        break;
      case '/':
        // The cut is still the length of the line, which begins that far
        // before its line feed.
        if (!facts->comment_opens) {
          if (next == '*') {
            facts->comment_opens = true;
            facts->comment_from = at - (line_feed - facts->cut);
          }
        } else if (facts->comment_to == 0 && bytes[at - 1] == '*') {
          // A closing "*/", unless its "*" is that of the opening.
          const size_t close = at - 1 - (line_feed - facts->cut);
          if (close >= facts->comment_from + 2) facts->comment_to = close;
        }
        break;
      case '&':
        if (next == '&') facts->operator_pair = true;
        break;
      case '!':
        if (next == '=') facts->operator_pair = true;
        break;
      default:
        facts->brace = true;
        break;
    }
    if (cut != line_feed) {
      // After ";;" nothing of the line matters.
      next_mark_ = NextBit(marks_, line_feed + 1);
      break;
    }
  }
  return cut;
}

namespace {

// The runs of set entries of `set` as at most kLimit ranges: when there are
// more, the runs closest to each other are joined (with the bytes between
// them, so that the ranges hold every byte of `set`, and some more).
template <typename Range, size_t kLimit>
void RangesOf(const std::array<bool, 256>& set, std::array<Range, kLimit>* ranges,
              size_t* count) {
  std::vector<std::pair<size_t, size_t>> runs;
  for (size_t b = 0; b < 256; ++b) {
    if (!set[b] || (b > 0 && set[b - 1])) continue;
    size_t end = b;
    while (end + 1 < 256 && set[end + 1]) ++end;
    runs.emplace_back(b, end);
  }
  while (runs.size() > kLimit) {
    size_t join = 0;
    for (size_t r = 1; r + 1 < runs.size(); ++r) {
      if (runs[r + 1].first - runs[r].second < runs[join + 1].first - runs[join].second) join = r;
    }
    runs[join].second = runs[join + 1].second;
    runs.erase(runs.begin() + static_cast<long>(join) + 1);
  }
  *count = runs.size();
  for (size_t r = 0; r < runs.size(); ++r) {
    (*ranges)[r] = Range{static_cast<uint8_t>(runs[r].first),
                         static_cast<uint8_t>(runs[r].second - runs[r].first)};
  }
}

}  // namespace

void LineScanner::SetNameBytes(const std::array<bool, 256>& first_bytes,
                               const std::array<bool, 256>& second_bytes, bool any_second,
                               uint64_t version) {
  for (size_t b = 0; b < 256; ++b) second_[b] = any_second || second_bytes[b];
  RangesOf(first_bytes, &ranges_, &ranges_count_);
  // The table holds what the ranges hold, so that every way of scanning
  // tells the same.
  classes_.fill(0);
  for (size_t r = 0; r < ranges_count_; ++r) {
    for (size_t b = ranges_[r].low; b <= size_t{ranges_[r].low} + ranges_[r].span; ++b) {
      classes_[b] = kNameByte;
    }
  }
  seconds_among_firsts_ = ranges_count_ > 0 && !any_second;
  for (size_t b = 0; b < 256; ++b) {
    if (second_[b] && !(classes_[b] & kNameByte)) seconds_among_firsts_ = false;
  }
  classes_[static_cast<unsigned char>(';')] |= kSemicolon;
  classes_[static_cast<unsigned char>('/')] |= kSlash;
  classes_[static_cast<unsigned char>('{')] |= kBrace;
  classes_[static_cast<unsigned char>('&')] |= kAmpersand;
  classes_[static_cast<unsigned char>('!')] |= kBang;
  classes_[static_cast<unsigned char>('\n')] |= kLineFeed;
  version_ = version;
  ForgetRegion();
}

size_t LineScanner::ScanTo(const char* data, size_t size, bool stop_at_line_feed,
                           LineFacts* facts) const {
  *facts = LineFacts{size, false, false, false, false};
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  const uint8_t stop = stop_at_line_feed ? kLineFeed : 0;
  // Looks at the byte at `i`, which may matter; true when the scan of the
  // line's text is over (a line feed or ";;").
  auto visit = [&](size_t i) {
    const uint8_t kind = classes_[bytes[i]];
    if (kind & stop) {
      facts->cut = i;
      return true;
    }
    const unsigned char next = i + 1 < size ? bytes[i + 1] : 0;
    if ((kind & kSemicolon) && next == ';') {
      facts->cut = i;
      return true;
    }
    if (kind & kNameByte) facts->name_byte = true;
    if (kind & kBrace) facts->brace = true;
    if ((kind & kSlash) && next == '*' && !facts->comment_opens) {
      facts->comment_opens = true;
      facts->comment_from = i;
    }
    if ((kind & kAmpersand) && next == '&') facts->operator_pair = true;
    if ((kind & kBang) && next == '=') facts->operator_pair = true;
    return false;
  };

  size_t i = 0;
  bool over = false;
  {
    const uint8_t line_feed = stop_at_line_feed ? '\n' : ';';
    for (; i + kChunk <= size; i += kChunk) {
      const Bytes16 v = Load(data + i);
      // What was found once is not looked for again, so that a long run of
      // one such byte costs no more than plain text.
      Bytes16 hit = (Bytes16)((v == ';') | (v == line_feed));
      if (!facts->comment_opens) hit |= (Bytes16)(v == '/');
      if (!facts->brace) hit |= (Bytes16)(v == '{');
      if (!facts->operator_pair) hit |= (Bytes16)((v == '&') | (v == '!'));
      if (!facts->name_byte) {
        for (size_t r = 0; r < ranges_count_; ++r) {
          hit |= (Bytes16)((Bytes16)(v - ranges_[r].low) <= ranges_[r].span);
        }
      }
      uint64_t lanes[2];
      Lanes(hit, &lanes[0], &lanes[1]);
      for (size_t half = 0; half < 2 && !over; ++half) {
        for (uint64_t bits = lanes[half]; bits != 0;) {
          const int lane = __builtin_ctzll(bits) / 8;
          if (visit(i + half * 8 + static_cast<size_t>(lane))) {
            over = true;
            break;
          }
          bits &= ~(uint64_t{0xFF} << (lane * 8));
        }
      }
      if (over) break;
    }
  }
  for (; !over && i < size; ++i) {
    if (classes_[bytes[i]] != 0 && visit(i)) over = true;
  }
  if (!stop_at_line_feed) return size;
  // After ";;" only the line feed is looked for.
  if (facts->cut < size && bytes[facts->cut] == '\n') return facts->cut;
  const size_t from = facts->cut;
  const void* lf = from < size ? std::memchr(data + from, '\n', size - from) : nullptr;
  return lf == nullptr ? size : static_cast<size_t>(static_cast<const char*>(lf) - data);
}

}  // namespace marloven
