// SPDX-License-Identifier: MIT
// The white-space set shared by every scanning step: blank, tab, line feed
// and carriage return. Form feed and vertical tab are not white space.
#ifndef MARLOVEN_TEXT_WHITE_SPACE_H_
#define MARLOVEN_TEXT_WHITE_SPACE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace marloven {

inline constexpr std::string_view kWhiteSpace = " \t\n\r";

/// True for the four white-space characters. Every byte above the blank
/// is told apart by its first comparison, as most bytes of a line are.
constexpr bool IsWhiteSpace(char c) {
  constexpr uint64_t kSet =
      (uint64_t{1} << ' ') | (uint64_t{1} << '\t') | (uint64_t{1} << '\n') | (uint64_t{1} << '\r');
  const auto byte = static_cast<unsigned char>(c);
  return byte <= ' ' && ((kSet >> byte) & 1) != 0;
}

/// The position of the first character of `text` at or after `from` that is
/// not white space; text.size() when there is none.
constexpr size_t SkipWhiteSpace(std::string_view text, size_t from = 0) {
  while (from < text.size() && IsWhiteSpace(text[from])) ++from;
  return from;
}

}  // namespace marloven

#endif  // MARLOVEN_TEXT_WHITE_SPACE_H_
