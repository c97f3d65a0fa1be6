// SPDX-License-Identifier: MIT
// Directive lines: #define, #undef, #include, the conditional sections
// (#if, #ifdef, #ifndef, #elif, #elifdef, #elifndef, #else, #endif),
// #error and #warning.
#ifndef MARLOVEN_SOURCE_DIRECTIVES_H_
#define MARLOVEN_SOURCE_DIRECTIVES_H_

#include <string_view>

namespace marloven {

class ConditionalSections;
class OutputWriter;
struct SourceState;

/// True when the line whose first non-blank character, at `first`, is "#"
/// is a REXX line instead of a directive: "#=" and "#." assign to the
/// symbol "#" and the stem "#.".
inline bool IsRexxHashLine(std::string_view line, size_t first) {
  return first + 1 < line.size() && (line[first + 1] == '=' || line[first + 1] == '.');
}

/// Handles the directive line `line` whose "#" is at `first`, in a part of
/// the file that is read; `sections` are the file's open sections. `path`
/// and `line_number` say where it stands. Returns 0, or the exit code of
/// the condition that ends the run after its message has been written.
int HandleDirective(SourceState& run, ConditionalSections& sections, std::string_view line,
                    size_t first, std::string_view path, long line_number, OutputWriter& out);

/// Handles a line of a skipped section: only the conditional directives
/// count, to keep the nesting; every other line has no effect.
int HandleSkippedLine(SourceState& run, ConditionalSections& sections, std::string_view line,
                      std::string_view path, long line_number);

/// At the end of a file: every section it opened must be closed. Returns 0
/// or the exit code after the message.
int CheckSectionsClosed(SourceState& run, const ConditionalSections& sections,
                        std::string_view path);

/// Handles the rest of a #define line, from `cursor`: a name, then the
/// value (the rest of the line). No value retires the definition.
int HandleDefine(SourceState& run, std::string_view line, size_t cursor, std::string_view path,
                 long line_number);

/// Makes the definitions given on the command line, in their order, as
/// #define lines before the main file's first line would. Returns 0 or the
/// exit code after the message.
int MakeCommandLineDefinitions(SourceState& run);

}  // namespace marloven

#endif  // MARLOVEN_SOURCE_DIRECTIVES_H_
