// SPDX-License-Identifier: MIT
// In-place clean-up of a source line: cutting remarks, trimming, and
// removing comments that open and close on the line.
#ifndef MARLOVEN_SOURCE_LINE_CLEANUP_H_
#define MARLOVEN_SOURCE_LINE_CLEANUP_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "text/white_space.h"

namespace marloven {

/// The remark marker: the rest of a line after it is ignored.
inline constexpr std::string_view kRemarkMarker = ";;";

/// Ends *text at the first occurrence of `marker` (when it is not empty),
/// then removes trailing white space.
void CutAndTrimRight(std::string* text, std::string_view marker);

/// Where the removal of comments brought together bytes that stood apart:
/// each place `at` is that of the second byte of such a pair in the result
/// (a place at or past the result's end joins nothing). `more` tells that
/// there were more places than the array holds. `operator_pair` tells that
/// one of the places, listed or not, holds "&&" or "!=" in the result.
struct CommentJoins {
  static constexpr size_t kMax = 8;
  size_t at[kMax];
  size_t count = 0;
  bool more = false;
  bool operator_pair = false;
};

/// Removes every "/* ... */" comment that opens and closes within *text,
/// leftmost first; when anything was removed, cuts and trims the result at
/// ";;" again. Returns true when anything was removed. With `joins`, also
/// tells where bytes that stood apart now stand side by side: every other
/// pair of neighbours of the result were neighbours before (an operator it
/// tells of may stand past a ";;" of the text's own).
bool RemoveInlineComments(std::string* text, CommentJoins* joins = nullptr);

/// TakeOutComments on any line but the usual one, apart from the line loop.
bool TakeOutCommentsFrom(std::string_view line, size_t open, size_t close, char* scratch,
                         std::string_view* result, CommentJoins* joins);

/// RemoveInlineComments for `line`, which holds no ";;" (it was cut at its
/// first) and whose first "/*" begins at `open`, and which stays as it is;
/// `close`, when not 0, is where the first "*/" after that begins. Returns
/// false when nothing was removed, else true with the cleaned line in
/// *result, cut at a ";;" the removals made and trimmed. That is a part of
/// `line` when the removals left only its beginning, else it is made in
/// `scratch`, which has room for line.size() bytes and does not overlap
/// `line`. *joins is filled when anything was removed.
inline bool TakeOutComments(std::string_view line, size_t open, size_t close, char* scratch,
                            std::string_view* result, CommentJoins* joins) {
  if (close == 0 || close + 2 != line.size()) {
    return TakeOutCommentsFrom(line, open, close, scratch, result, joins);
  }
  // The usual line: one comment that ends it leaves its beginning, which
  // needs no copy.
  joins->count = 0;
  joins->more = false;
  joins->operator_pair = false;
  while (open > 0 && IsWhiteSpaceInRun(line[open - 1])) --open;
  *result = line.substr(0, open);
  return true;
}

}  // namespace marloven

#endif  // MARLOVEN_SOURCE_LINE_CLEANUP_H_
