// SPDX-License-Identifier: MIT
// A plain restatement of the word rules of GetWord, for the fuzz targets to
// compare the real scanner with, and to read directives as it does.
#ifndef MARLOVEN_FUZZ_REFERENCE_WORD_H_
#define MARLOVEN_FUZZ_REFERENCE_WORD_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "text/white_space.h"
#include "text/word_scanner.h"

namespace marloven_fuzz {

struct Scanned {
  int result;
  std::string word;
  size_t cursor;
};

// The word at or after `cursor`, as GetWord(&word, max_len, text, &cursor)
// must find it: its result, its word and where it leaves the cursor.
inline Scanned ReferenceGetWord(std::string_view text, size_t max_len, size_t cursor) {
  const Scanned failed_none{marloven::WORD_NONE, "", cursor};
  auto failed = [cursor](int code) { return Scanned{code, "", cursor}; };
  size_t start = cursor;
  while (start < text.size() && marloven::IsWhiteSpace(text[start])) ++start;
  if (start == text.size()) return failed_none;
  std::string word;
  size_t end;
  int result;
  if (text[start] == '"' || text[start] == '\'') {
    const char quote = text[start];
    const std::string_view escaped = "nrt\"'\\";
    const std::string_view meant = "\n\r\t\"'\\";
    size_t at = start + 1;
    for (;;) {
      if (at >= text.size()) return failed(marloven::WORD_UNTERMINATED);
      char c = text[at];
      if (c == quote) break;
      if (c == '\\') {
        if (at + 1 >= text.size()) return failed(marloven::WORD_UNTERMINATED);
        size_t which = escaped.find(text[at + 1]);
        if (which == std::string_view::npos) return failed(marloven::WORD_BAD_ESCAPE);
        c = meant[which];
        at += 2;
      } else {
        at += 1;
      }
      word.push_back(c);
      if (word.size() >= max_len) return failed(marloven::WORD_TOO_LONG);
    }
    end = at + 1;
    if (end < text.size() && !marloven::IsWhiteSpace(text[end]))
      return failed(marloven::WORD_BAD_END);
    result = marloven::WORD_QUOTED;
  } else {
    end = start;
    while (end < text.size() && !marloven::IsWhiteSpace(text[end])) ++end;
    word = std::string(text.substr(start, end - start));
    if (word.size() >= max_len) return failed(marloven::WORD_TOO_LONG);
    result = marloven::WORD_PLAIN;
  }
  while (end < text.size() && marloven::IsWhiteSpace(text[end])) ++end;
  return Scanned{result, word, end};
}

}  // namespace marloven_fuzz

#endif  // MARLOVEN_FUZZ_REFERENCE_WORD_H_
