// SPDX-License-Identifier: MIT

#include "text/keyword_table.h"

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
    bool match = row->CompareMode == 'S' ? word == row->Keyword
                                         : EqualsIgnoringAsciiCase(word, row->Keyword);
    if (match) return row->Code;
  }
  return KEY_NOT_FOUND;
}

}  // namespace marloven
