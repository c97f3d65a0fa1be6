// SPDX-License-Identifier: MIT
// Keyword tables: small static arrays that map words to codes.
#ifndef MARLOVEN_TEXT_KEYWORD_TABLE_H_
#define MARLOVEN_TEXT_KEYWORD_TABLE_H_

#include <string_view>

namespace marloven {

inline constexpr int KEY_EMPTY = -6;
inline constexpr int KEY_NOT_FOUND = -7;

/// One row of a keyword table. A table ends with a row whose Keyword is null.
struct KeywordEntry {
  const char* Keyword;
  int Code;
  char CompareMode;  // 'S': exact; anything else: ASCII letter case ignored
};

/// Returns the Code of the first row of `table` that matches `word`,
/// KEY_EMPTY for an empty word, or KEY_NOT_FOUND.
int LookupKeyword(std::string_view word, const KeywordEntry* table);

/// Compares two texts, folding the ASCII letters only.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace marloven

#endif  // MARLOVEN_TEXT_KEYWORD_TABLE_H_
