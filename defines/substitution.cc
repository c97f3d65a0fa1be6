// SPDX-License-Identifier: MIT

#include "defines/substitution.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "defines/version.h"

// The test build counts the ways a line is rewritten.
#ifdef MARLOVEN_COUNT_PATHS
#define MARLOVEN_COUNT_PATH(way) ++path_counts_.way
#else
#define MARLOVEN_COUNT_PATH(way) (void)0
#endif

namespace marloven {

long Substituter::ReplaceAll(std::string* line, std::string_view find,
                             std::string_view replacement) {
  const std::string_view text(*line);
  size_t from = 0;
  size_t found = text.find(find);
  if (found == std::string_view::npos) return 0;
  long count = 0;
  work_.clear();
  inserted_at_.clear();
  while (found != std::string_view::npos) {
    if (work_.size() + (found - from) + replacement.size() > max_line_) return -1;
    work_.append(text.substr(from, found - from));
    inserted_at_.push_back(work_.size());
    work_.append(replacement);
    from = found + find.size();
    ++count;
    found = text.find(find, from);
  }
  if (work_.size() + (text.size() - from) > max_line_) return -1;
  work_.append(text.substr(from));
  line->swap(work_);
  changed_ = true;
  return count;
}

bool Substituter::ApplySubstitutions(std::string* line, DefineList& defines,
                                     const BuiltinTexts& texts, const LinePlace& place) {
  if (!ApplySubstitutions(std::string_view(*line), defines, texts, place, LineHints{})) {
    return false;
  }
  if (changed_) line->swap(line_);
  return true;
}

namespace {

bool EarlierEntry(const DefineEntry* a, const DefineEntry* b) { return a->order < b->order; }

// Sorts entries by creation order and drops repeats.
void SortUnique(std::vector<DefineEntry*>* entries) {
  std::sort(entries->begin(), entries->end(), EarlierEntry);
  entries->erase(std::unique(entries->begin(), entries->end()), entries->end());
}

}  // namespace

bool Substituter::ApplyOrdered(std::string_view text, DefineList& defines) {
  MARLOVEN_COUNT_PATH(in_order);
  unchanged_prefix_ = 0;
  // What the ordered passes insert is not followed up.
  made_operator_ = true;
  made_brace_ = true;
  line_.assign(text);
  return ApplyInOrder(&line_, defines);
}

// Gives the same line and counts as trying every active definition in
// creation order, each on the result of the earlier ones, but looks only at
// the definitions that occur. After a replacement, a later name can newly
// occur only where it overlaps inserted text, so only those windows are
// scanned again; a name found earlier may have been destroyed, so it is
// searched for again before it is applied.
bool Substituter::ApplyInOrder(std::string* line, DefineList& defines) {
  candidates_.clear();
  defines.CollectOccurring(*line, 0, line->size(), 0, &candidates_);
  if (candidates_.empty()) return true;
  if (candidates_.size() > 1) SortUnique(&candidates_);
  size_t next = 0;
  while (next < candidates_.size()) {
    DefineEntry* entry = candidates_[next++];
    long hits = ReplaceAll(line, entry->name(), entry->value());
    if (hits < 0) return false;
    if (hits == 0) continue;
    entry->Hits += hits;
    if (!defines.MayJoin(*entry)) continue;
    const size_t reach = defines.longest_name() - 1;
    const size_t value_length = entry->value_length;
    found_.clear();
    size_t scanned_to = 0;
    for (size_t at : inserted_at_) {
      size_t from = std::max(at > reach ? at - reach : 0, scanned_to);
      size_t to = at + value_length;
      defines.CollectOccurring(*line, from, to, entry->order, &found_);
      scanned_to = to;
    }
    if (found_.empty()) continue;
    candidates_.erase(candidates_.begin(), candidates_.begin() + static_cast<long>(next));
    candidates_.insert(candidates_.end(), found_.begin(), found_.end());
    SortUnique(&candidates_);
    next = 0;
  }
  return true;
}

namespace {

constexpr size_t kBuiltinCount = 12;

// The built-in symbols in the order they are replaced. Each begins with
// "{" and ends with "}" and holds no other brace, so two occurrences never
// overlap.
constexpr std::string_view kBuiltinNames[kBuiltinCount] = {
    "{DateDDMMYY}", "{Time}",     "{TimeVersion}", "{__FILE__}", "{__file__}",
    "{__LINE__}",   "{__OFILE__}", "{__ofile__}",  "{__OLINE__}", "{BuiltAt}",
    "{MarlovenVersion}", "{__IFILE__}",
};
constexpr size_t kLongestBuiltin = 17;

// The bytes that stand in some built-in symbol: an inserted text without
// them cannot be part of one.
struct BuiltinBytes {
  bool in_name[256] = {};
  constexpr BuiltinBytes() {
    for (std::string_view name : kBuiltinNames) {
      for (char c : name) in_name[static_cast<unsigned char>(c)] = true;
    }
  }
};
constexpr BuiltinBytes kBuiltinBytes;

bool MayFormBuiltin(std::string_view text) {
  for (char c : text) {
    if (kBuiltinBytes.in_name[static_cast<unsigned char>(c)]) return true;
  }
  return false;
}

// The number of the built-in symbol at the "{" at text[at], or -1.
int BuiltinAt(std::string_view text, size_t at) {
  switch (at + 1 < text.size() ? text[at + 1] : '\0') {
    case 'D': case 'T': case 'B': case 'M': case '_':
      break;
    default:
      return -1;
  }
  const size_t window = std::min(kLongestBuiltin, text.size() - at);
  const void* close = std::memchr(text.data() + at + 1, '}', window - 1);
  if (close == nullptr) return -1;
  const std::string_view candidate =
      text.substr(at, static_cast<size_t>(static_cast<const char*>(close) - (text.data() + at)) + 1);
  for (size_t i = 0; i < kBuiltinCount; ++i) {
    if (kBuiltinNames[i] == candidate) return static_cast<int>(i);
  }
  return -1;
}

// Calls visit(at, number) for each built-in symbol in `text`, left to right.
template <typename Visit>
void ForEachBuiltin(std::string_view text, Visit&& visit) {
  const char* base = text.data();
  const char* end = base + text.size();
  const char* p = base;
  while ((p = static_cast<const char*>(std::memchr(p, '{', static_cast<size_t>(end - p))))) {
    // A long run of braces holds no symbol but at its end.
    while (end - p >= 9 && std::memcmp(p + 1, "{{{{{{{{", 8) == 0) p += 8;
    const auto at = static_cast<size_t>(p - base);
    const int number = BuiltinAt(text, at);
    if (number >= 0) {
      visit(at, number);
      p += kBuiltinNames[number].size();
    } else {
      ++p;
    }
  }
}

unsigned BuiltinsIn(std::string_view text) {
  unsigned which = 0;
  ForEachBuiltin(text, [&which](size_t, int number) { which |= 1u << number; });
  return which;
}

}  // namespace

bool Substituter::ReplaceBuiltins(std::string* line, unsigned which,
                                  const std::string_view* values) {
  const std::string_view text(*line);
  work_.clear();
  size_t from = 0;
  bool too_long = false;
  ForEachBuiltin(text, [&](size_t at, int number) {
    if (!((which >> number) & 1) || too_long) return;
    const std::string_view value = values[number];
    if (work_.size() + (at - from) + value.size() > max_line_) {
      too_long = true;
      return;
    }
    work_.append(text.data() + from, at - from);
    work_.append(value);
    from = at + kBuiltinNames[number].size();
  });
  if (too_long || work_.size() + (text.size() - from) > max_line_) return false;
  work_.append(text.data() + from, text.size() - from);
  line->swap(work_);
  changed_ = true;
  return true;
}

// One scan tells which symbols occur. When none of their texts can form a
// symbol with the text around it, one pass replaces them all; otherwise
// each is replaced in its turn, and the line is looked at again after a
// text that may have formed a later symbol.
bool Substituter::ApplyBuiltinsIn(std::string_view text, const BuiltinTexts& texts,
                                  const LinePlace& place) {
  const std::string_view current = changed_ ? std::string_view(line_) : text;
  if (current.empty() || std::memchr(current.data(), '{', current.size()) == nullptr) return true;
  const unsigned which = BuiltinsIn(current);
  if (which == 0) return true;
  if (!changed_) line_.assign(text);
  return ApplyBuiltins(&line_, which, texts, place);
}

bool Substituter::ApplyBuiltins(std::string* line, unsigned which, const BuiltinTexts& texts,
                                const LinePlace& place) {
  builtins_replaced_ = true;
  unchanged_prefix_ = 0;
  made_operator_ = true;
  char line_number[24];
  char output_line[24];
  std::snprintf(line_number, sizeof line_number, "%ld", place.line_number);
  std::snprintf(output_line, sizeof output_line, "%ld", place.output_line);
  const std::string_view values[kBuiltinCount] = {
      texts.DateText,       texts.TimeText,   texts.TimeVersionText, place.path,
      place.base_name,      line_number,      texts.OutputPath,      texts.OutputBaseName,
      output_line,          texts.BuiltAtText, kProgramVersion,      texts.InputPath,
  };
  bool may_form = false;
  for (size_t i = 0; i < kBuiltinCount; ++i) {
    if (((which >> i) & 1) && MayFormBuiltin(values[i])) may_form = true;
  }
  if (!may_form) {
    MARLOVEN_COUNT_PATH(builtins_at_once);
    return ReplaceBuiltins(line, which, values);
  }
  MARLOVEN_COUNT_PATH(builtins_in_turn);
  for (size_t i = 0; i < kBuiltinCount; ++i) {
    if (!((which >> i) & 1)) continue;
    if (!ReplaceBuiltins(line, 1u << i, values)) return false;
    if (MayFormBuiltin(values[i])) which = BuiltinsIn(*line);
  }
  return true;
}

}  // namespace marloven
