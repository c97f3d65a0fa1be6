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

#include "defines/define_list.h"
#include "defines/name_index.h"
#include "text/short_copy.h"

namespace marloven {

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
    // Where the new line may go instead of into result(): `room_size`
    // bytes at `room`. It goes there when it is made in one pass, holds no
    // "{" and fits, less its first `indent` bytes when `drop_indent`; a
    // line changed within those bytes or right after them does not. The
    // room is scratch space: its bytes may be written even when the line
    // does not go there; none past `room_size` ever is.
    char* room = nullptr;
    size_t room_size = 0;
    bool drop_indent = false;
    size_t indent = 0;
  };

  /// The same on `text`, which stays as it is: when anything was replaced,
  /// changed() is true and the new line is in result(), or, when placed(),
  /// the first placed_size() bytes of the room hold it.
  /// Defined below: the usual line, one pass of its definitions, costs no
  /// call of its own.
  bool ApplySubstitutions(std::string_view text, DefineList& defines, const BuiltinTexts& texts,
                          const LinePlace& place, const LineHints& hints);

  /// ApplySubstitutions in two steps, for a caller that knows the place of
  /// the line only when a built-in symbol needs it: the definitions, then,
  /// when may_hold_builtins(), the built-in symbols of the line they made.
  bool ApplyDefinitions(std::string_view text, DefineList& defines, const LineHints& hints);
  bool may_hold_builtins(const LineHints& hints) const {
    return hints.may_hold_braces || made_brace_;
  }
  bool ApplyBuiltinsIn(std::string_view text, const BuiltinTexts& texts, const LinePlace& place);

  /// True when the last ApplySubstitutions changed its line.
  bool changed() const { return changed_; }

  /// True when the last ApplySubstitutions put its new line into the room
  /// its hints gave, placed_size() bytes long.
  bool placed() const { return placed_; }
  size_t placed_size() const { return placed_size_; }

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
  // Applies the occurrences in matches_ to `text` in one pass, into line_
  // or the room of `hints`; false (nothing done, but the room's bytes)
  // when that might not give what the ordered passes give.
  bool ApplyDisjoint(std::string_view text, DefineList& defines, const LineHints& hints);
  // ApplyDisjoint into line_.
  bool ApplyDisjointInLine(std::string_view text, DefineList& defines);
  // Whether the value of `match` might make or break an occurrence in
  // `text`, so that one pass might not give what the ordered passes give.
  static bool DisjointMayMake(std::string_view text, DefineList& defines, const NameMatch& match);
  // ApplyDisjoint into the room of `hints`, for a line without a brace
  // whose change begins after the indentation left out: kPlaced when the
  // line went there, kOrdered when it needs the ordered passes, kNotPlaced
  // when it must be made into line_ (a value holds a brace, or the room is
  // too small); nothing is counted then.
  enum class Placing { kPlaced, kOrdered, kNotPlaced };
  Placing PlaceDisjoint(std::string_view text, DefineList& defines, const LineHints& hints);
  // Applies the definitions to `text` by ordered passes, into line_.
  bool ApplyOrdered(std::string_view text, DefineList& defines);
  bool ApplyInOrder(std::string* line, DefineList& defines);
  // Replaces, in one pass, the built-in symbols whose bits are set in
  // `which` by their texts; false when the line would outgrow the bound.
  bool ReplaceBuiltins(std::string* line, unsigned which, const std::string_view* values);

  size_t max_line_;
  bool changed_ = false;
  bool placed_ = false;
  size_t placed_size_ = 0;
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

// When no two occurrences overlap and no inserted value can make or break
// an occurrence, applying the definitions one after the other in creation
// order replaces exactly the occurrences found in the original line, so
// one pass from left to right gives the same line and counts. A value can
// make an occurrence only by overlapping it: by ending a name that starts
// before it (the name then holds the byte before the value followed by
// the value's first byte), or by holding or beginning one.
inline bool Substituter::DisjointMayMake(std::string_view text, DefineList& defines,
                                         const NameMatch& match) {
  return defines.ValueMayMake(*match.entry, text, match.start);
}

// The usual line: checked, measured and copied into the room in one loop
// over its occurrences. A line that turns out not to go there leaves the
// bytes of the room written so far; the counts are taken back.
[[gnu::always_inline]] inline Substituter::Placing Substituter::PlaceDisjoint(
    std::string_view text, DefineList& defines, const LineHints& hints) {
  const NameMatch* const begin = matches_.data();
  const NameMatch* const end = begin + matches_.size();
  const char* const source = text.data();
  char* const room = hints.room;
  char* out = room;
  size_t left = hints.room_size;
  size_t from = hints.drop_indent ? hints.indent : 0;
  // Every ordered step's result is at most the line with all the growth
  // and none of the shrinking; past the bound, the ordered passes say
  // which step fails.
  size_t grown = text.size();
  // A value without a byte of an operator makes none: two bytes of the
  // line never come together, since no value is empty.
  bool made_operator = false;
  const NameMatch* match = begin;
  Placing outcome = Placing::kNotPlaced;
  for (; match != end; ++match) {
    if (DisjointMayMake(text, defines, *match)) {
      outcome = Placing::kOrdered;
      break;
    }
    DefineEntry& entry = *match->entry;
    const size_t start = match->start;
    const size_t value_length = entry.value_length;
    const size_t name_length = entry.name_length;
    const size_t piece = start - from;
    if (entry.value_has_brace || piece + value_length > left) break;
    if (value_length > name_length) grown += value_length - name_length;
    made_operator |= entry.value_has_operator_byte;
    CopyShort(out, source + from, piece);
    CopyShort(out + piece, entry.Value, value_length);
    out += piece + value_length;
    left -= piece + value_length;
    from = start + name_length;
    ++entry.Hits;
  }
  if (match == end) {
    const size_t tail = text.size() - from;
    if (grown > max_line_) {
      outcome = Placing::kOrdered;
    } else if (tail <= left) {
      CopyShort(out, source + from, tail);
#ifdef MARLOVEN_COUNT_PATHS
      ++path_counts_.disjoint;
#endif
      changed_ = true;
      placed_ = true;
      placed_size_ = static_cast<size_t>(out - room) + tail;
      unchanged_prefix_ = begin->start;
      made_operator_ = made_operator;
      return Placing::kPlaced;
    }
  }
  for (const NameMatch* counted = begin; counted != match; ++counted) --counted->entry->Hits;
  return outcome;
}

// Apart from the usual line's code, which stays small so: few lines come
// here.
[[gnu::noinline]] inline bool Substituter::ApplyDisjointInLine(std::string_view text,
                                                               DefineList& defines) {
  size_t grown = text.size();
  size_t length = text.size();
  bool made_operator = false;
  bool made_brace = false;
  for (const NameMatch& match : matches_) {
    if (DisjointMayMake(text, defines, match)) return false;
    const DefineEntry& entry = *match.entry;
    if (entry.value_length > entry.name_length) grown += entry.value_length - entry.name_length;
    length = length - entry.name_length + entry.value_length;
    made_operator |= entry.value_has_operator_byte;
    made_brace |= entry.value_has_brace;
  }
  if (grown > max_line_) return false;
#ifdef MARLOVEN_COUNT_PATHS
  ++path_counts_.disjoint;
#endif
  made_operator_ = made_operator;
  made_brace_ = made_brace;
  changed_ = true;
  unchanged_prefix_ = matches_.front().start;
  // The new line's length is known, so its pieces are copied into place.
  line_.resize(length);
  char* out = line_.data();
  size_t from = 0;
  for (const NameMatch& match : matches_) {
    DefineEntry& entry = *match.entry;
    CopyShort(out, text.data() + from, match.start - from);
    out += match.start - from;
    CopyShort(out, entry.Value, entry.value_length);
    out += entry.value_length;
    from = match.start + entry.name_length;
    ++entry.Hits;
  }
  CopyShort(out, text.data() + from, text.size() - from);
  return true;
}

inline bool Substituter::ApplyDisjoint(std::string_view text, DefineList& defines,
                                       const LineHints& hints) {
  const size_t first_change = matches_.front().start;
  // A line done with once written (no brace) goes into the caller's room
  // when it fits.
  if (!hints.may_hold_braces && (!hints.drop_indent || first_change > hints.indent)) {
    switch (PlaceDisjoint(text, defines, hints)) {
      case Placing::kPlaced:
        return true;
      case Placing::kOrdered:
        return false;
      case Placing::kNotPlaced:
        break;
    }
  }
  return ApplyDisjointInLine(text, defines);
}

inline bool Substituter::ApplyDefinitions(std::string_view text, DefineList& defines,
                                          const LineHints& hints) {
  changed_ = false;
  placed_ = false;
  builtins_replaced_ = false;
  made_operator_ = false;
  made_brace_ = false;
  if (!hints.may_hold_names || !defines.has_active()) return true;
  // The usual line, done with once written, is searched and put into the
  // room in one walk, when no step of the ordered passes could outgrow
  // the bound: none grows the line by more than the room holds.
  if (!hints.may_hold_braces && hints.room != nullptr && defines.places_lines() &&
      text.size() + hints.room_size <= max_line_) {
    const size_t keep_from = hints.drop_indent ? hints.indent : 0;
    const DefineList::PlacedLine placed = defines.PlaceMatches(
        text, hints.names_from, hints.room, hints.room_size, keep_from,
        keep_from + hints.drop_indent);
    switch (placed.placement) {
      case DefineList::Placement::kPlaced:
#ifdef MARLOVEN_COUNT_PATHS
        ++path_counts_.disjoint;
#endif
        changed_ = true;
        placed_ = true;
        placed_size_ = placed.size;
        // Not needed for a placed line.
        unchanged_prefix_ = 0;
        made_operator_ = placed.made_operator;
        return true;
      case DefineList::Placement::kNone:
        return true;
      case DefineList::Placement::kUnplaced:
        break;
    }
  }
  switch (defines.FindMatches(text, &matches_, hints.names_from)) {
    case MatchLayout::kNone:
      return true;
    case MatchLayout::kDisjoint:
      if (ApplyDisjoint(text, defines, hints)) return true;
      break;
    case MatchLayout::kOverlap:
      break;
  }
  return ApplyOrdered(text, defines);
}

inline bool Substituter::ApplySubstitutions(std::string_view text, DefineList& defines,
                                            const BuiltinTexts& texts, const LinePlace& place,
                                            const LineHints& hints) {
  if (!ApplyDefinitions(text, defines, hints)) return false;
  return !may_hold_builtins(hints) || ApplyBuiltinsIn(text, texts, place);
}

}  // namespace marloven

#endif  // MARLOVEN_DEFINES_SUBSTITUTION_H_
