// SPDX-License-Identifier: MIT

#include "defines/substitution.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "defines/define_list.h"
#include "defines/version.h"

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
  changed_ = false;
  if (defines.has_active() && !ApplyDefinitions(line, defines)) return false;
  return ApplyBuiltins(line, texts, place);
}

namespace {

bool EarlierEntry(const DefineEntry* a, const DefineEntry* b) { return a->order < b->order; }

// Sorts entries by creation order and drops repeats.
void SortUnique(std::vector<DefineEntry*>* entries) {
  std::sort(entries->begin(), entries->end(), EarlierEntry);
  entries->erase(std::unique(entries->begin(), entries->end()), entries->end());
}

}  // namespace

// Gives the same line and counts as trying every active definition in
// creation order, each on the result of the earlier ones, but looks only at
// the definitions that occur. One scan of the line finds them. After a
// replacement, a later name can newly occur only where it overlaps inserted
// text, so only those windows are scanned again; a name found earlier may
// have been destroyed, so it is searched for again before it is applied.
bool Substituter::ApplyDefinitions(std::string* line, DefineList& defines) {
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
    if (!defines.MayJoin(entry->value())) continue;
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

bool Substituter::ApplyBuiltins(std::string* line, const BuiltinTexts& texts,
                                const LinePlace& place) {
  if (line->find('{') == std::string::npos) return true;
  char line_number[24];
  char output_line[24];
  std::snprintf(line_number, sizeof line_number, "%ld", place.line_number);
  std::snprintf(output_line, sizeof output_line, "%ld", place.output_line);
  const std::string_view builtins[][2] = {
      {"{DateDDMMYY}", texts.DateText},
      {"{Time}", texts.TimeText},
      {"{TimeVersion}", texts.TimeVersionText},
      {"{__FILE__}", place.path},
      {"{__file__}", place.base_name},
      {"{__LINE__}", line_number},
      {"{__OFILE__}", texts.OutputPath},
      {"{__ofile__}", texts.OutputBaseName},
      {"{__OLINE__}", output_line},
      {"{BuiltAt}", texts.BuiltAtText},
      {"{MarlovenVersion}", kProgramVersion},
      {"{__IFILE__}", texts.InputPath},
  };
  for (const auto& builtin : builtins) {
    if (line->find('{') == std::string::npos) break;
    if (ReplaceAll(line, builtin[0], builtin[1]) < 0) return false;
  }
  return true;
}

}  // namespace marloven
