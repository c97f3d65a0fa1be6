// SPDX-License-Identifier: MIT
// Literal restatements of the line clean-up rules, for the fuzz targets to
// compare the real, single-pass code with.
#ifndef MARLOVEN_FUZZ_REFERENCE_CLEANUP_H_
#define MARLOVEN_FUZZ_REFERENCE_CLEANUP_H_

#include <string>
#include <string_view>

#include "text/white_space.h"

namespace marloven_fuzz {

// Cut at the first marker, then drop trailing white space.
inline std::string ReferenceCut(std::string text, std::string_view marker) {
  if (!marker.empty()) text = text.substr(0, text.find(marker));
  while (!text.empty() && marloven::IsWhiteSpace(text.back())) text.pop_back();
  return text;
}

// Removes the leftmost complete comment and starts again from the start of
// the line, until none is left; then cuts at ";;" again when anything went.
inline std::string ReferenceRemoveComments(std::string text) {
  bool removed = false;
  for (;;) {
    size_t open = text.find("/*");
    if (open == std::string::npos) break;
    size_t close = text.find("*/", open + 2);
    if (close == std::string::npos) break;
    text.erase(open, close + 2 - open);
    removed = true;
  }
  return removed ? ReferenceCut(text, ";;") : text;
}

}  // namespace marloven_fuzz

#endif  // MARLOVEN_FUZZ_REFERENCE_CLEANUP_H_
