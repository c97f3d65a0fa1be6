// SPDX-License-Identifier: MIT

#include "text/keyword_table.h"

#include <cstddef>

namespace marloven {
namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

int LookupKeyword(std::string_view word, const KeywordEntry* table) {
  if (word.empty()) return KEY_EMPTY;
  for (const KeywordEntry* row = table; row->Keyword != nullptr; ++row) {
    // The keyword is read up to its terminating zero, and no further than
    // the word's first byte that differs.
    const char* keyword = row->Keyword;
    const bool exact = row->CompareMode == 'S';
    size_t i = 0;
    for (; i < word.size() && keyword[i] != '\0'; ++i) {
      if (word[i] != keyword[i] && (exact || FoldAscii(word[i]) != FoldAscii(keyword[i]))) break;
    }
    if (i == word.size() && keyword[i] == '\0') return row->Code;
  }
  return KEY_NOT_FOUND;
}

}  // namespace marloven
