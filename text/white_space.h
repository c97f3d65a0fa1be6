// SPDX-License-Identifier: MIT
// The white-space set shared by every scanning step: blank, tab, line feed
// and carriage return. Form feed and vertical tab are not white space.
#ifndef MARLOVEN_TEXT_WHITE_SPACE_H_
#define MARLOVEN_TEXT_WHITE_SPACE_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace marloven {

inline constexpr std::string_view kWhiteSpace = " \t\n\r";

/// True for the four white-space characters.
constexpr bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/// The same, for a run of white space, which is mostly blanks: a blank is
/// told by one comparison.
constexpr bool IsWhiteSpaceInRun(char c) {
  return c == ' ' || (static_cast<unsigned char>(c) < ' ' && IsWhiteSpace(c));
}

/// The position of the first character of `text` at or after `from` that is
/// not white space; text.size() when there is none.
constexpr size_t SkipWhiteSpace(std::string_view text, size_t from = 0) {
  while (from < text.size() && IsWhiteSpaceInRun(text[from])) ++from;
  return from;
}

/// The same as SkipWhiteSpace(text), taking blanks eight at a time where
/// the text is long enough: for the indentation of a line.
inline size_t SkipIndent(std::string_view text) {
  size_t from = 0;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kOnes = 0x0101010101010101;
    while (text.size() - from >= 8) {
      uint64_t word;
      std::memcpy(&word, text.data() + from, 8);
      // The high bit of each byte that is no blank, no other bit.
      const uint64_t x = word ^ (kOnes * ' ');
      const uint64_t others = (((x & (kOnes * 0x7F)) + kOnes * 0x7F) | x) & (kOnes * 0x80);
      if (others == 0) {
        from += 8;
        continue;
      }
      from += static_cast<size_t>(std::countr_zero(others)) / 8;
      if (!IsWhiteSpace(text[from])) return from;
      ++from;
    }
  }
  return SkipWhiteSpace(text, from);
}

}  // namespace marloven

#endif  // MARLOVEN_TEXT_WHITE_SPACE_H_
