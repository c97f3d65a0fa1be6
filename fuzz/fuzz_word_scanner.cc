// SPDX-License-Identifier: MIT
// GetWord and GetWordView on arbitrary bytes, against a plain restatement
// of their rules: every call either fails without touching the cursor or
// moves it past a word to the next word (or the end), so a loop of calls
// over any text ends.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "fuzz/reference_word.h"
#include "text/white_space.h"
#include "text/word_scanner.h"

namespace {

using marloven::GetWord;
using marloven::GetWordView;
using marloven::IsWhiteSpace;
using marloven::SkipWhiteSpace;
using marloven_fuzz::ReferenceGetWord;
using marloven_fuzz::Scanned;

// Decodes the text between the quotes of a word that GetWord accepted.
std::string Unescape(std::string_view inner) {
  std::string word;
  for (size_t i = 0; i < inner.size(); ++i) {
    char c = inner[i];
    if (c == '\\') {
      FUZZ_CHECK(i + 1 < inner.size());
      char next = inner[++i];
      c = next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
      FUZZ_CHECK(next == 'n' || next == 'r' || next == 't' || next == '"' || next == '\'' ||
                 next == '\\');
    }
    word.push_back(c);
  }
  return word;
}

// Walks `text` word by word with words of at most max_len - 1 characters.
void WalkWords(std::string_view text, size_t max_len) {
  size_t cursor = 0;
  std::string word = "stale";
  // Every successful call consumes at least one byte.
  for (size_t calls = 0;; ++calls) {
    FUZZ_CHECK(calls <= text.size());
    const size_t before = cursor;
    const int result = GetWord(&word, max_len, text, &cursor);
    const Scanned expected = ReferenceGetWord(text, max_len, before);
    FUZZ_CHECK(result == expected.result);
    FUZZ_CHECK(word == expected.word);
    FUZZ_CHECK(cursor == expected.cursor);
    // The same word without a copy.
    std::string storage = "stale";
    std::string_view viewed = "stale";
    size_t view_cursor = before;
    FUZZ_CHECK(GetWordView(&viewed, &storage, max_len, text, &view_cursor) == result);
    FUZZ_CHECK(viewed == word);
    FUZZ_CHECK(view_cursor == cursor);
    if (result < 0) {
      FUZZ_CHECK(result >= marloven::WORD_BAD_END);
      FUZZ_CHECK(word.empty());
      FUZZ_CHECK(cursor == before);
      if (result == marloven::WORD_NONE) FUZZ_CHECK(SkipWhiteSpace(text, before) == text.size());
      return;
    }
    FUZZ_CHECK(result == marloven::WORD_PLAIN || result == marloven::WORD_QUOTED);
    FUZZ_CHECK(cursor > before && cursor <= text.size());
    FUZZ_CHECK(cursor == text.size() || !IsWhiteSpace(text[cursor]));
    FUZZ_CHECK(word.size() < max_len);
    FUZZ_CHECK(word.size() <= marloven::kWordMaxLen - 1);

    const size_t start = SkipWhiteSpace(text, before);
    // The end of the word: the white space skipped after it is all white.
    size_t end = cursor;
    while (end > start && IsWhiteSpace(text[end - 1])) --end;
    // A word ends at white space or at the end of the text.
    FUZZ_CHECK(end == text.size() || end < cursor);
    if (result == marloven::WORD_PLAIN) {
      FUZZ_CHECK(text[start] != '"' && text[start] != '\'');
      FUZZ_CHECK(text.substr(start, end - start) == word);
      for (char c : word) FUZZ_CHECK(!IsWhiteSpace(c));
      FUZZ_CHECK(!word.empty());
    } else {
      const char quote = text[start];
      FUZZ_CHECK(quote == '"' || quote == '\'');
      FUZZ_CHECK(end >= start + 2 && text[end - 1] == quote);
      FUZZ_CHECK(Unescape(text.substr(start + 1, end - start - 2)) == word);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  WalkWords(text, marloven::kWordMaxLen);
  // A small bound from the first byte reaches the length limit on short inputs.
  WalkWords(text, 1 + data[0] % 16);
  return 0;
}
