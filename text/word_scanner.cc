// SPDX-License-Identifier: MIT

#include "text/word_scanner.h"

#include "text/white_space.h"

namespace marloven {
namespace {

// Cuts one word at a time off a text, at a cursor the caller carries from call to call. GetWord
// goes through GetWordView, which leaves quoted, missing and overlong words to GetAnyWordView;
// ReadQuoted decodes the quoted ones, for GetQuotedWord too. Codes of zero and up are successes,
// and the cursor moves only with them.
constexpr char kEscape = '\\';

int Fail(std::string* out, int code) {
  out->clear();
  return code;
}

// Translates the character after an escape; returns false when it has no
// escape meaning.
bool TranslateEscape(char c, char* translated) {
  switch (c) {
    case 'n': *translated = '\n'; return true;
    case 'r': *translated = '\r'; return true;
    case 't': *translated = '\t'; return true;
    case '"':
    case '\'':
    case kEscape: *translated = c; return true;
    default: return false;
  }
}

// Reads the quoted word whose opening quote is at `start`; on success sets
// *after to the position just past the closing quote.
int ReadQuoted(std::string* out, size_t max_len, std::string_view text, size_t start,
               size_t* after, bool white_space_after = true) {
  const char quote = text[start];
  bool escape_pending = false;
  size_t count = 0;
  out->clear();
  for (size_t i = start + 1;; ++i) {
    if (i >= text.size()) return Fail(out, WORD_UNTERMINATED);
    char c = text[i];
    // This comes before the quote test, so an escaped quote is stored and does not close the word.
    if (escape_pending) {
      escape_pending = false;
      if (!TranslateEscape(c, &c)) return Fail(out, WORD_BAD_ESCAPE);
    } else if (c == kEscape) {
      escape_pending = true;
      continue;
    } else if (c == quote) {
      if (white_space_after && i + 1 < text.size() && !IsWhiteSpace(text[i + 1])) {
        return Fail(out, WORD_BAD_END);
      }
      *after = i + 1;
      return WORD_QUOTED;
    }
    // Counts stored characters: an escape pair counts once, as its backslash never gets here. With
    // max_len 2001 the 2000th character is kept and the 2001st refused.
    if (++count >= max_len) return Fail(out, WORD_TOO_LONG);
    out->push_back(c);
  }
}

}  // namespace

int GetAnyWordView(std::string_view* word, std::string* storage, size_t max_len,
                   std::string_view text, size_t* cursor) {
  *word = std::string_view();
  const size_t start = SkipWhiteSpace(text, *cursor);
  if (start >= text.size()) return WORD_NONE;
  size_t after;
  int result;
  if (text[start] == '"' || text[start] == '\'') {
    result = ReadQuoted(storage, max_len, text, start, &after);
    if (result < 0) return result;
    *word = *storage;
  } else {
    after = PlainWordEnd(text, start);
    if (after - start >= max_len) return WORD_TOO_LONG;
    *word = text.substr(start, after - start);
    result = WORD_PLAIN;
  }
  *cursor = SkipWhiteSpace(text, after);
  return result;
}

int GetWord(std::string* out, size_t max_len, std::string_view text, size_t* cursor) {
  std::string_view word;
  const int result = GetWordView(&word, out, max_len, text, cursor);
  if (result < 0) {
    // Needed for WORD_NONE and an overlong plain word, which return without touching the storage.
    out->clear();
  } else if (result == WORD_PLAIN) {
    // Only a plain word still has to be copied; a quoted one was decoded straight into *out.
    out->assign(word);
  }
  return result;
}

int GetQuotedWord(std::string* out, size_t max_len, std::string_view text, size_t* cursor) {
  size_t after;
  // The character at *cursor is taken as the quote without a check, so *cursor must be inside
  // `text` and on a quote.
  const int result = ReadQuoted(out, max_len, text, *cursor, &after, false);
  if (result >= 0) *cursor = after;
  return result;
}

}  // namespace marloven
