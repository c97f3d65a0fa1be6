// SPDX-License-Identifier: MIT
// Splits words off a directive line: plain words up to white space, or
// quoted words with escapes.
#ifndef MARLOVEN_TEXT_WORD_SCANNER_H_
#define MARLOVEN_TEXT_WORD_SCANNER_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "text/white_space.h"

namespace marloven {

inline constexpr int WORD_PLAIN = 0;
inline constexpr int WORD_QUOTED = 1;
inline constexpr int WORD_NONE = -1;
inline constexpr int WORD_TOO_LONG = -2;
inline constexpr int WORD_BAD_ESCAPE = -3;
inline constexpr int WORD_UNTERMINATED = -4;
inline constexpr int WORD_BAD_END = -5;

/// The size every caller passes: words have at most 2,000 characters.
inline constexpr size_t kWordMaxLen = 2001;

/// Reads the word of `text` that starts at or after *cursor (after white
/// space) into *out, which holds at most max_len - 1 characters. A word in
/// double quotes or apostrophes may hold white space and the escapes \n, \r,
/// \t, \", \' and \\.
/// On WORD_PLAIN or WORD_QUOTED, *cursor is moved past the word and the white
/// space after it. On a negative code *out is empty and *cursor unchanged.
int GetWord(std::string* out, size_t max_len, std::string_view text, size_t* cursor);

/// The end of the plain word that starts at `start`: the first white space
/// after it, or the end of `text`.
inline size_t PlainWordEnd(std::string_view text, size_t start) {
  const char* data = text.data();
  const size_t size = text.size();
  size_t at = start;
  // Eight bytes at a time while none of them is below "!", as every
  // white-space byte is.
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  while (size - at >= 8) {
    uint64_t bytes;
    std::memcpy(&bytes, data + at, 8);
    if (((bytes - kOnes * '!') & ~bytes & (kOnes * 0x80)) != 0) break;
    at += 8;
  }
  while (at < size && !IsWhiteSpace(data[at])) ++at;
  return at;
}

/// GetWordView for every word: the inline part below reads a plain word
/// that fits and leaves all others to this one.
int GetAnyWordView(std::string_view* word, std::string* storage, size_t max_len,
                   std::string_view text, size_t* cursor);

/// As GetWord, without copying a plain word: *word is then the part of
/// `text` it stands in, and a quoted word is decoded into *storage, which
/// *word then views. On a negative code *word is empty, *cursor unchanged
/// and *storage unspecified.
inline int GetWordView(std::string_view* word, std::string* storage, size_t max_len,
                       std::string_view text, size_t* cursor) {
  const size_t start = SkipWhiteSpace(text, *cursor);
  if (start < text.size() && text[start] != '"' && text[start] != '\'') {
    const size_t after = PlainWordEnd(text, start);
    if (after - start < max_len) {
      *word = text.substr(start, after - start);
      *cursor = SkipWhiteSpace(text, after);
      return WORD_PLAIN;
    }
  }
  return GetAnyWordView(word, storage, max_len, text, cursor);
}

/// Reads the quoted word whose opening quote is at *cursor, with the
/// escapes of GetWord, where anything may follow its closing quote (as in
/// an expression, "defined(\"a b\")"). Returns WORD_QUOTED and moves
/// *cursor just past the closing quote, or a negative code with *out empty.
int GetQuotedWord(std::string* out, size_t max_len, std::string_view text, size_t* cursor);

}  // namespace marloven

#endif  // MARLOVEN_TEXT_WORD_SCANNER_H_
