// SPDX-License-Identifier: MIT

#include "source/suss_check.h"

#include <algorithm>
#include <cstring>

#include "platform/exit_codes.h"
#include "platform/console.h"
#include "text/white_space.h"

namespace marloven {
namespace {

// True when `first` followed by `second` occurs in `text`.
bool HoldsPair(std::string_view text, char first, char second) {
  const char* at = text.data();
  const char* const last = text.data() + text.size();  // no pair starts here
  // A pair needs two bytes, so empty and one-byte texts skip the loop and memchr gets a length of
  // at least 1.
  while (last - at > 1) {
    // The last byte is left out of the search, so at[1] stays inside the text: in "a&&" only "a&"
    // is searched.
    at = static_cast<const char*>(std::memchr(at, first, static_cast<size_t>(last - 1 - at)));
    if (at == nullptr) return false;
    if (at[1] == second) return true;
    // Moves on by one byte, not two, because the byte just compared may itself start the pair, as
    // in "!!=".
    ++at;
  }
  return false;
}

}  // namespace

// *report is left untouched when 0 is returned. `stops_run` changes only the wording; ending the
// run is left to the caller.
int CheckSussText(bool stops_run, long line_number, std::string_view text, std::string* report) {
  const char* pattern = nullptr;
  const char* hint = nullptr;
  if (HoldsPair(text, '&', '&')) {
    pattern = "&&";
    hint = "'&' for boolean and";
  }
  // When a line holds both, "!=" is the one reported.
  if (HoldsPair(text, '!', '=')) {
    pattern = "!=";
    hint = "'<>' or '\\=' etc";
  }
  if (pattern == nullptr) return 0;
  std::string_view excerpt = text.substr(SkipWhiteSpace(text));
  // The cut counts bytes from the first non-blank, so an operator further along is named but not
  // shown.
  excerpt = excerpt.substr(0, std::min<size_t>(excerpt.size(), 60));
  const char* severity = stops_run ? "ERROR  " : "WARNING";
  *report = FormatText("%-7.7s: '%s' used in line %ld (did you mean %s?)\n         '%.*s'\n", severity,
                       pattern, line_number, hint, static_cast<int>(excerpt.size()), excerpt.data());
  return kExitSussText;
}

}  // namespace marloven
