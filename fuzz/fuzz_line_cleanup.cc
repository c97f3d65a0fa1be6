// SPDX-License-Identifier: MIT
// Line clean-up on arbitrary bytes, against literal reference versions of
// the two steps.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "fuzz/reference_cleanup.h"
#include "source/line_cleanup.h"
#include "text/white_space.h"

namespace {

using marloven::CommentJoins;
using marloven::CutAndTrimRight;
using marloven::IsWhiteSpace;
using marloven::kRemarkMarker;
using marloven::RemoveInlineComments;
using marloven::TakeOutComments;
using marloven_fuzz::ReferenceCut;
using marloven_fuzz::ReferenceRemoveComments;

bool EndsInWhiteSpace(const std::string& text) {
  return !text.empty() && IsWhiteSpace(text.back());
}

bool HoldsOperator(std::string_view text) {
  return text.find("&&") != std::string_view::npos || text.find("!=") != std::string_view::npos;
}

void CheckCut(const std::string& input, std::string_view marker) {
  std::string cut = input;
  CutAndTrimRight(&cut, marker);
  FUZZ_CHECK(cut.size() <= input.size());
  FUZZ_CHECK(input.compare(0, cut.size(), cut) == 0);
  FUZZ_CHECK(!EndsInWhiteSpace(cut));
  if (!marker.empty()) FUZZ_CHECK(cut.find(marker) == std::string::npos);
  FUZZ_CHECK(cut == ReferenceCut(input, marker));
}

void CheckComments(const std::string& input) {
  std::string cleaned = input;
  RemoveInlineComments(&cleaned);
  FUZZ_CHECK(cleaned.size() <= input.size());
  FUZZ_CHECK(cleaned == ReferenceRemoveComments(input));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The reference removal is quadratic; longer lines add nothing new.
  if (size > 1 << 16) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  CheckCut(input, kRemarkMarker);
  CheckCut(input, "");
  CheckCut(input, "*/");
  CheckComments(input);

  // The order the file processor uses: cut, then remove comments.
  std::string line = input;
  CutAndTrimRight(&line, kRemarkMarker);
  const std::string cut = line;
  RemoveInlineComments(&line);
  FUZZ_CHECK(line.size() <= cut.size());
  FUZZ_CHECK(!EndsInWhiteSpace(line));
  FUZZ_CHECK(line.find(kRemarkMarker) == std::string::npos);

  // The file processor's own step on the cut line, into a buffer of the
  // line's size: the same line, and an operator told of exactly when the
  // removals made one.
  std::string scratch(cut.size(), '\0');
  std::string_view taken = cut;
  CommentJoins joins;
  const size_t open = cut.find("/*");
  const size_t close = open == std::string::npos ? open : cut.find("*/", open + 2);
  // Once with the closing known, once to be found.
  for (const size_t known_close : {size_t{0}, close == std::string::npos ? 0 : close}) {
    const bool removed = open != std::string::npos &&
                         TakeOutComments(cut, open, known_close, scratch.data(), &taken, &joins);
    FUZZ_CHECK(removed == (close != std::string::npos));
    FUZZ_CHECK(taken == (removed ? line : cut));
    if (removed && !HoldsOperator(cut)) FUZZ_CHECK(joins.operator_pair == HoldsOperator(taken));
  }
  return 0;
}
