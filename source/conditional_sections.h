// SPDX-License-Identifier: MIT
// The open #if… sections of one source file.
#ifndef MARLOVEN_SOURCE_CONDITIONAL_SECTIONS_H_
#define MARLOVEN_SOURCE_CONDITIONAL_SECTIONS_H_

#include <vector>

namespace marloven {

/// One open section: from its #if…, #ifdef or #ifndef line up to the
/// #endif that closes it.
struct Section {
  long line;                // the line of its #if…
  bool enclosing_active;    // the lines around the section are read
  bool taken;               // a branch before or at the current one was chosen
  long else_line;           // the line of its #else, 0 before it
  const char* opened_by;    // "#if", "#ifdef" or "#ifndef", as messages name it
};

/// The sections open in a file, the innermost last. Lines are read (not
/// skipped) when every open section's current branch is the chosen one.
class ConditionalSections {
 public:
  bool active() const { return active_; }
  bool empty() const { return open_.empty(); }
  const Section& innermost() const { return open_.back(); }
  Section& innermost() { return open_.back(); }

  /// Opens a section whose first branch is chosen when `chosen` (not
  /// looked at when the lines around it are skipped).
  void Open(long line, const char* opened_by, bool chosen) {
    const bool chose = active_ && chosen;
    open_.push_back(Section{line, active_, chose, 0, opened_by});
    active_ = chose;
  }

  /// Moves the innermost section to its next branch, chosen when `chosen`
  /// and no earlier branch was.
  /// `else_line` is the line of an #else, 0 for an #elif….
  void NextBranch(bool chosen, long else_line) {
    Section& section = open_.back();
    const bool chose = section.enclosing_active && !section.taken && chosen;
    section.taken = section.taken || chose;
    section.else_line = else_line;
    active_ = chose;
  }

  /// Whether a condition at the next branch would decide anything (the
  /// lines around are read and no earlier branch was chosen); a condition
  /// that would not is never evaluated.
  bool NextBranchOpen() const {
    const Section& section = open_.back();
    return section.enclosing_active && !section.taken;
  }

  void Close() {
    active_ = open_.back().enclosing_active;
    open_.pop_back();
  }

 private:
  std::vector<Section> open_;
  bool active_ = true;
};

}  // namespace marloven

#endif  // MARLOVEN_SOURCE_CONDITIONAL_SECTIONS_H_
