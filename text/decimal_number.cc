// SPDX-License-Identifier: MIT
#include "text/decimal_number.h"

#include <cstddef>

namespace marloven {

// Builds the number in a local and writes through both pointers only at the end, so that a refusal
// part way changes neither.
bool TakeDecimal(std::string_view* text, int64_t* number) {
  size_t digits = 0;
  int64_t value = 0;
  while (digits < text->size() && (*text)[digits] >= '0' && (*text)[digits] <= '9') {
    // Tested before multiplying: 99999999999 may still take a 9, which gives exactly kMaxDecimal.
    if (value > kMaxDecimal / 10) return false;
    value = value * 10 + ((*text)[digits] - '0');
    ++digits;
  }
  if (digits == 0) return false;
  text->remove_prefix(digits);
  *number = value;
  return true;
}

}  // namespace marloven
