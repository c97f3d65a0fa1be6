// SPDX-License-Identifier: MIT
//
// The bit maps the line scanner makes of a read buffer, and the ways of
// making them: a portable one, and one for x86-64 machines that have AVX2,
// which the program takes when the machine it runs on has it. All of them
// make the same maps.
#ifndef MARLOVEN_SOURCE_LINE_SCAN_MAPS_H_
#define MARLOVEN_SOURCE_LINE_SCAN_MAPS_H_

#include <cstddef>
#include <cstdint>

namespace marloven {

/// The bytes [low, low + span], with low + span at most 255.
struct ByteRange {
  uint8_t low;
  uint8_t span;
};

/// At most this many ranges hold the bytes that may begin a name.
constexpr size_t kMaxNameRanges = 3;

/// What to map and where the maps go. Bit i of each map (bit i % 64 of word
/// i / 64) stands for byte i of data[0, size); each map has
/// (size + 63) / 64 words, and every one of them is written, the bits past
/// the last byte clear.
struct ByteMapRequest {
  const char* data;
  size_t size;
  const ByteRange* ranges;  // range_count of them, at most kMaxNameRanges
  size_t range_count;
  // Only the bytes in the ranges that are followed by another such byte
  // are set in name_starts; the byte after the last one is none.
  bool followed_only;
  uint64_t* line_feeds;   // the line feeds
  uint64_t* marks;        // the bytes ";", "/", "&", "!" and "{"
  uint64_t* name_starts;  // the bytes in the ranges
};

using ByteMapper = void (*)(const ByteMapRequest& request);

/// Makes the maps sixteen bytes at a time where the machine is
/// little-endian, byte by byte elsewhere.
void MapBytesPortable(const ByteMapRequest& request);

/// The mapper that works 32 bytes at a time with AVX2, or null where the
/// program is not built for x86-64 or the machine lacks AVX2.
ByteMapper Avx2ByteMapper();

/// The fastest mapper of this machine; it is chosen on the first call.
ByteMapper ChosenByteMapper();

}  // namespace marloven

#endif  // MARLOVEN_SOURCE_LINE_SCAN_MAPS_H_
