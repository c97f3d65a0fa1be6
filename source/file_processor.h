// SPDX-License-Identifier: MIT
// Turns one source file into output lines, recursively through #include.
#ifndef MARLOVEN_SOURCE_FILE_PROCESSOR_H_
#define MARLOVEN_SOURCE_FILE_PROCESSOR_H_

#include <string>
#include <string_view>
#include <vector>

#include "source/diagnostics.h"

namespace marloven {

class OutputWriter;
struct SourceState;

/// Where an #include was written: the including file and line.
struct IncludeSite {
  std::string_view path;  // located, upper case
  long line;
};

/// Writes the START FILE marker of the source file located as
/// `open_path`, its surviving lines (with included files in place of
/// #include lines) and its END FILE marker to `out`. `site` is null for the
/// main file, whose name the caller has checked; an included file's name is
/// checked here. Returns 0, or the exit code of the condition that ends the
/// run after its message has been written.
int ProcessFile(SourceState& run, const std::string& open_path, OutputWriter& out,
                const IncludeSite* site);

/// Reports `message` (see Report) at line `line` of the innermost file of
/// the include chain, with a note for each #include that led to it; with
/// no file open, without a place.
/// The #include lines that led to entry `source` of run.sources, each as
/// the including file's name as opened and its line, the innermost first;
/// empty for the main file.
std::vector<SourcePlace> IncludedFrom(const SourceState& run, uint32_t source);

void ReportInCurrentFile(const SourceState& run, long line, std::string_view message,
                         Severity severity = Severity::kError, std::string_view editor_text = {});

}  // namespace marloven

#endif  // MARLOVEN_SOURCE_FILE_PROCESSOR_H_
