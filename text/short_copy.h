// SPDX-License-Identifier: MIT
// Copying the short pieces of text a line is rewritten from.
#ifndef MARLOVEN_TEXT_SHORT_COPY_H_
#define MARLOVEN_TEXT_SHORT_COPY_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace marloven {

/// Copies n bytes from `from` to `to` (which do not overlap); a piece of
/// at most 32 bytes, the usual one, in two overlapping moves without a
/// call.
inline void CopyShort(char* to, const char* from, size_t n) {
  if (n > 16) {
    if (n > 32) {
      std::memcpy(to, from, n);
      return;
    }
    char head[16], tail[16];
    std::memcpy(head, from, 16);
    std::memcpy(tail, from + n - 16, 16);
    std::memcpy(to, head, 16);
    std::memcpy(to + n - 16, tail, 16);
  } else if (n >= 8) {
    uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + n - 8, &tail, 8);
  } else if (n >= 4) {
    uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + n - 4, &tail, 4);
  } else if (n >= 2) {
    uint16_t head, tail;
    std::memcpy(&head, from, 2);
    std::memcpy(&tail, from + n - 2, 2);
    std::memcpy(to, &head, 2);
    std::memcpy(to + n - 2, &tail, 2);
  } else if (n != 0) {
    *to = *from;
  }
}

}  // namespace marloven

#endif  // MARLOVEN_TEXT_SHORT_COPY_H_
