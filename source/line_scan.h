// SPDX-License-Identifier: MIT
//
// One pass over a source line for the few bytes that decide what is done
// with it, so that each later step runs only on the lines that need it. The
// same pass finds the line's end in the read buffer.
#ifndef MARLOVEN_SOURCE_LINE_SCAN_H_
#define MARLOVEN_SOURCE_LINE_SCAN_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "source/line_scan_maps.h"

namespace marloven {

/// What one scan of a line found, in its text before the first ";;".
struct LineFacts {
  size_t cut;          // where that text ends: at the first ";;", or the line's end
  bool comment_opens;  // "/*" occurs
  bool brace;          // "{" occurs
  bool operator_pair;  // "&&" or "!=" occurs
  bool name_byte;      // a byte that may begin a definition's name occurs
  uint32_t name_from = 0;  // no name begins before this place (when known)
  size_t comment_from = 0;  // where the first "/*" begins, when comment_opens
  // Where the first "*/" after it begins, when the scan found it (0 when
  // there is none or it is not known).
  size_t comment_to = 0;
};

class LineScanner {
 public:
  LineScanner() { SetNameBytes(std::array<bool, 256>{}, std::array<bool, 256>{}, false, 0); }

  /// Makes the bytes set in `first_bytes` the ones that may begin a name,
  /// and those in `second_bytes` the ones that may follow them in a name
  /// (any byte, with `any_second`: names may be one byte long). `version`
  /// tells the sets apart from the ones scanned with before.
  void SetNameBytes(const std::array<bool, 256>& first_bytes,
                    const std::array<bool, 256>& second_bytes, bool any_second, uint64_t version);
  uint64_t name_bytes_version() const { return version_; }

  /// Forgets the mapped region: a line read past it, or a buffer that may
  /// be gone, is not looked into again.
  void ForgetRegion() {
    continues_at_ = nullptr;
    next_name_ = kNoNameByte;
  }

  /// After a buffered scan: where the next byte that may begin a name
  /// stands past the line scanned, in the rest of the mapped region, with
  /// the number of bytes of the region from it on in *left; null when there
  /// is none.
  const char* NextNameByte(size_t* left) const {
    if (next_name_ >= region_size_) return nullptr;
    *left = region_size_ - next_name_;
    return region_ + next_name_;
  }

  /// The facts of `line`, which holds no line feed. Here name_byte tells
  /// whether a byte that may begin a name occurs at all.
  LineFacts Scan(std::string_view line) const {
    LineFacts facts;
    ScanTo(line.data(), line.size(), false, &facts);
    return facts;
  }

  /// Scans data[0, size) up to its first line feed, whose position it
  /// returns (size when there is none); *facts tells about the bytes before
  /// it. With `stop_at_line_feed` false, a line feed is an ordinary byte.
  size_t ScanTo(const char* data, size_t size, bool stop_at_line_feed, LineFacts* facts) const;

  /// The same with a line feed ending the line, for data[0, size) the rest
  /// of a read buffer, which later calls see the rest of: bit maps of the
  /// bytes that matter are made once for the buffer, so that each line
  /// costs a few word operations. `fresh` says the buffer changed since
  /// the last call. Here name_byte tells whether a byte that may begin a
  /// name is followed by one that may be its second.
  size_t ScanBuffered(const char* data, size_t size, bool fresh, LineFacts* facts) {
    if (fresh || data != continues_at_ || data + size != region_ + region_size_) {
      return ScanNewRegion(data, size, facts);
    }
    return ScanMapped(data, facts);
  }

 private:
  // A range of bytes [low, low + span] that begin names.
  using Range = ByteRange;
  static constexpr size_t kMaxRanges = kMaxNameRanges;

  // ScanBuffered where the maps must be made first, or the region is too
  // long for them.
  size_t ScanNewRegion(const char* data, size_t size, LineFacts* facts);

  // ScanBuffered in the mapped region, on the line that starts at `data`.
  // The next mark and the next name byte are kept from one line to the
  // next, so that a line without them costs a comparison each.
  size_t ScanMapped(const char* data, LineFacts* facts) {
    const size_t from = static_cast<size_t>(data - region_);
    const size_t end = region_size_;
    // The line feeds are taken one after another from the word at hand.
    while (line_feed_bits_ == 0) line_feed_bits_ = line_feeds_[++line_feed_word_];
    const size_t line_feed =
        (line_feed_word_ << 6) + static_cast<size_t>(__builtin_ctzll(line_feed_bits_));
    *facts = LineFacts{line_feed - from, false, false, false, false};
    if (line_feed == end) return end - from;
    line_feed_bits_ &= line_feed_bits_ - 1;
    continues_at_ = region_ + line_feed + 1;
    size_t cut = line_feed;
    if (next_mark_ < line_feed) cut = VisitMarks(line_feed, facts);
    facts->cut = cut - from;
    // A name may begin where a first byte is followed by a second one. The
    // ranges of first bytes may hold the line feed itself: the next name
    // byte is then sought past it, too.
    while (next_name_ <= line_feed) {
      const size_t at = next_name_;
      if (at < cut && second_[static_cast<unsigned char>(region_[at + 1])]) {
        facts->name_byte = true;
        facts->name_from = static_cast<uint32_t>(at - from);  // a region is short
        next_name_ = NextBit(name_starts_, line_feed + 1);
        break;
      }
      next_name_ = NextBit(name_starts_, at + 1);
    }
    return line_feed - from;
  }

  // Reads the marks of the line that ends at `line_feed` into *facts and
  // returns where its text ends; next_mark_ then is the first mark after it.
  size_t VisitMarks(size_t line_feed, LineFacts* facts);

  // The position of the first bit set in the map `bits` at or after
  // `from`, which is at most the region's size: the bit of that place, past
  // the last byte, is set in each map, so that a search needs no other end.
  [[gnu::always_inline]] static size_t NextBit(const std::vector<uint64_t>& bits, size_t from) {
    size_t word = from >> 6;
    uint64_t w = bits[word] >> (from & 63);
    if (w != 0) return from + static_cast<size_t>(__builtin_ctzll(w));
    do {
      w = bits[++word];
    } while (w == 0);
    return (word << 6) + static_cast<size_t>(__builtin_ctzll(w));
  }

  // Makes the bit maps of data[0, size).
  void MapRegion(const char* data, size_t size);

  // Buffers up to this size get bit maps; longer ones are scanned line by
  // line.
  static constexpr size_t kMaxMappedRegion = size_t{1} << 18;
  // Regions are mapped the portable way until one of this size or more
  // comes; the fastest way the machine has is then found and taken from
  // there on. Finding it out costs more than it saves on short regions, and
  // a short run never pays for it.
  static constexpr size_t kMinFastMappedRegion = size_t{1} << 15;

  // The fastest way of making the maps, once found.
  ByteMapper fast_mapper_ = nullptr;
  std::array<uint8_t, 256> classes_{};
  // Bit i of each map stands for byte i of the mapped region: line feeds;
  // the bytes ";", "/", "&", "!" and "{" (where ";;", "/*", "&&" or "!="
  // may start); the bytes that may begin a name (a name begins there only
  // if a possible second byte follows; when every second byte may begin a
  // name too, only the ones followed by such a byte). Each map has the bit
  // after the region's last byte set, in a word of its own when the bytes
  // fill their words.
  const char* region_ = nullptr;
  size_t region_size_ = 0;
  // Where the next line of the mapped region starts, after the last call;
  // null when the maps must be made again (the name bytes changed).
  const char* continues_at_ = nullptr;
  // The first mark and the first name byte of the mapped region past the
  // lines scanned so far; the name byte is kNoNameByte while no region is
  // mapped.
  static constexpr size_t kNoNameByte = ~size_t{0};
  size_t next_mark_ = 0;
  size_t next_name_ = kNoNameByte;
  // The word of the map of line feeds that holds the next line's, with the
  // bits of the line feeds before it cleared.
  size_t line_feed_word_ = 0;
  uint64_t line_feed_bits_ = 0;
  std::vector<uint64_t> line_feeds_, marks_, name_starts_;
  // The bytes that may begin names as a few ranges: when they are not
  // few, the ranges hold some more bytes, which only costs a search that
  // finds nothing.
  std::array<Range, kMaxRanges> ranges_{};
  size_t ranges_count_ = 0;
  // The bytes that may follow a first byte in a name.
  std::array<bool, 256> second_{};
  // Every byte that may follow a first byte in a name may begin one too.
  bool seconds_among_firsts_ = false;
  uint64_t version_ = 0;
};

}  // namespace marloven

#endif  // MARLOVEN_SOURCE_LINE_SCAN_H_
