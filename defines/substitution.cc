#include "defines/substitution.h"

#include <cinttypes>
#include <cstdio>

#include "defines/define_list.h"

namespace marloven {

long Substituter::ReplaceAll(std::string* line, std::string_view find,
                             std::string_view replacement) {
  const std::string_view text(*line);
  size_t from = 0;
  size_t found = text.find(find);
  if (found == std::string_view::npos) return 0;
  long count = 0;
  work_.clear();
  while (found != std::string_view::npos) {
    if (work_.size() + (found - from) + replacement.size() > max_line_) return -1;
    work_.append(text.substr(from, found - from));
    work_.append(replacement);
    from = found + find.size();
    ++count;
    found = text.find(find, from);
  }
  if (work_.size() + (text.size() - from) > max_line_) return -1;
  work_.append(text.substr(from));
  line->swap(work_);
  return count;
}

bool Substituter::ApplySubstitutions(std::string* line, DefineList& defines,
                                     const BuiltinTexts& texts, const LinePlace& place) {
  // Only the definitions that occur in the line can change it. Each one
  // found is applied in creation order, and the changed line is searched
  // again for the later ones, exactly as if every definition had been
  // tried in turn.
  if (defines.has_active()) {
    uint64_t after = 0;
    while (DefineEntry* entry = defines.FirstOccurring(*line, after)) {
      long hits = ReplaceAll(line, entry->name(), entry->value());
      if (hits < 0) return false;
      entry->Hits += hits;
      after = entry->order;
    }
  }
  return ApplyBuiltins(line, texts, place);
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
