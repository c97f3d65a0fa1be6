// SPDX-License-Identifier: MIT
// Replaces defined texts and the built-in symbols in a line about to be
// written.
#ifndef MARLOVEN_DEFINES_SUBSTITUTION_H_
#define MARLOVEN_DEFINES_SUBSTITUTION_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "defines/name_index.h"

namespace marloven {

class DefineList;
struct DefineEntry;

/// The run-wide texts that built-in symbols stand for.
struct BuiltinTexts {
  std::string DateText;         // {DateDDMMYY}
  std::string TimeText;         // {Time}
  std::string TimeVersionText;  // {TimeVersion}
  std::string OutputPath;       // {__OFILE__}, upper case
  std::string OutputBaseName;   // {__ofile__}
  std::string BuiltAtText;      // {BuiltAt}
  std::string InputPath;        // {__IFILE__}, upper case
};

/// What a line's built-in symbols refer to besides the run-wide texts.
struct LinePlace {
  std::string_view path;       // the current file's located path, upper case
  std::string_view base_name;  // its base name
  long line_number;            // the line's number within that file
  long output_line;            // the number the line will have in the output
};

/// Rewrites lines in place. Holds a work area reused from line to line.
class Substituter {
 public:
  /// `max_line` bounds the length a line may grow to by replacements.
  explicit Substituter(size_t max_line) : max_line_(max_line) {}

  /// Replaces every occurrence of `find` (non-empty) in *line by
  /// `replacement`, left to right without overlap; text that a replacement
  /// inserted is not searched again. Returns the count, or -1 (leaving
  /// *line unchanged) when the result would be longer than the bound.
  long ReplaceAll(std::string* line, std::string_view find, std::string_view replacement);

  /// Applies every active definition of `defines` in creation order, each to
  /// the result of the earlier ones, counting its hits; then the built-in
  /// symbols. Returns false when the line would outgrow the bound.
  bool ApplySubstitutions(std::string* line, DefineList& defines, const BuiltinTexts& texts,
                          const LinePlace& place);

  /// What a caller knows of a line: that no byte of it begins a name, or
  /// that it holds no "{", spares the search.
  struct LineHints {
    bool may_hold_names = true;
    bool may_hold_braces = true;
    size_t names_from = 0;  // no name begins before this place
  };

  /// The same on `text`, which stays as it is: when anything was replaced,
  /// changed() is true and result() holds the new line.
  bool ApplySubstitutions(std::string_view text, DefineList& defines, const BuiltinTexts& texts,
                          const LinePlace& place, LineHints hints);

  /// True when the last ApplySubstitutions changed its line.
  bool changed() const { return changed_; }

  /// When changed(), the bytes of the line before this place are as they
  /// were (0 when that is not known).
  size_t unchanged_prefix() const { return unchanged_prefix_; }

  /// True when the last ApplySubstitutions may have put a line feed into
  /// its line (a built-in symbol's text may hold one; a value cannot).
  bool may_hold_line_feed() const { return builtins_replaced_; }

  /// False when the last ApplySubstitutions cannot have made a "&&" or "!="
  /// that its line did not hold.
  bool may_have_made_operator() const { return made_operator_; }

  /// The line the last ApplySubstitutions on a text made, when changed().
  const std::string& result() const { return line_; }

#ifdef MARLOVEN_COUNT_PATHS
  /// How often each way of rewriting a line was taken, for tests that must
  /// reach every one of them (in the build for the tests only).
  struct PathCounts {
    long disjoint = 0;          // definitions: one pass
    long in_order = 0;          // definitions: ordered passes
    long builtins_at_once = 0;  // built-in symbols: one pass
    long builtins_in_turn = 0;  // built-in symbols: ordered passes
  };
  const PathCounts& path_counts() const { return path_counts_; }
#endif

 private:
  // Replaces the built-in symbols whose bits are set in `which`, the ones
  // that occur in *line.
  bool ApplyBuiltins(std::string* line, unsigned which, const BuiltinTexts& texts,
                     const LinePlace& place);
  // Puts the result in line_ when anything was replaced.
  bool ApplyDefinitions(std::string_view text, DefineList& defines, size_t names_from);
  // Applies the occurrences in matches_ to `text` in one pass, into line_;
  // false (nothing done) when that might not give what the ordered passes
  // give.
  bool ApplyDisjoint(std::string_view text, DefineList& defines);
  bool ApplyInOrder(std::string* line, DefineList& defines);
  // Replaces, in one pass, the built-in symbols whose bits are set in
  // `which` by their texts; false when the line would outgrow the bound.
  bool ReplaceBuiltins(std::string* line, unsigned which, const std::string_view* values);

  size_t max_line_;
  bool changed_ = false;
  size_t unchanged_prefix_ = 0;
  bool builtins_replaced_ = false;
  bool made_operator_ = false;
  bool made_brace_ = false;
#ifdef MARLOVEN_COUNT_PATHS
  PathCounts path_counts_;
#endif
  std::string work_;
  std::string line_;  // the line being rewritten
  // Where the last ReplaceAll put its replacements in the new line.
  std::vector<size_t> inserted_at_;
  // Entries that occurred, or may still occur, in the line being rewritten.
  std::vector<DefineEntry*> candidates_;
  std::vector<DefineEntry*> found_;
  std::vector<NameMatch> matches_;
};

}  // namespace marloven

#endif  // MARLOVEN_DEFINES_SUBSTITUTION_H_
