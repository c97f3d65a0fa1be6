// SPDX-License-Identifier: MIT
// Copying the short pieces of text a line is rewritten from.
#ifndef MARLOVEN_TEXT_SHORT_COPY_H_
#define MARLOVEN_TEXT_SHORT_COPY_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace marloven {

// Copies the first and the last `Width` bytes of a piece of n bytes, where
// Width <= n <= 2 * Width: two overlapping moves that together cover it.
template <size_t Width>
inline void CopyEnds(char* to, const char* from, size_t n) {
  char head[Width], tail[Width];
  std::memcpy(head, from, Width);
  std::memcpy(tail, from + n - Width, Width);
  std::memcpy(to, head, Width);
  std::memcpy(to + n - Width, tail, Width);
}

/// Copies n bytes from `from` to `to` (which do not overlap); a piece of
/// at most 32 bytes, the usual one, in two overlapping moves without a
/// call.
inline void CopyShort(char* to, const char* from, size_t n) {
  if (n > 16) {
    if (n > 32) {
      std::memcpy(to, from, n);
    } else {
      CopyEnds<16>(to, from, n);
    }
  } else if (n >= 8) {
    CopyEnds<8>(to, from, n);
  } else if (n >= 4) {
    CopyEnds<4>(to, from, n);
  } else if (n >= 2) {
    CopyEnds<2>(to, from, n);
  } else if (n != 0) {
    *to = *from;
  }
}

}  // namespace marloven

#endif  // MARLOVEN_TEXT_SHORT_COPY_H_
