// SPDX-License-Identifier: MIT
// Splits words off a directive line: plain words up to white space, or
// quoted words with escapes.
#ifndef MARLOVEN_TEXT_WORD_SCANNER_H_
#define MARLOVEN_TEXT_WORD_SCANNER_H_

#include <cstddef>
#include <string>
#include <string_view>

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

/// Reads the quoted word whose opening quote is at *cursor, with the
/// escapes of GetWord, where anything may follow its closing quote (as in
/// an expression, "defined(\"a b\")"). Returns WORD_QUOTED and moves
/// *cursor just past the closing quote, or a negative code with *out empty.
int GetQuotedWord(std::string* out, size_t max_len, std::string_view text, size_t* cursor);

}  // namespace marloven

#endif  // MARLOVEN_TEXT_WORD_SCANNER_H_
