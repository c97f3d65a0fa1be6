// SPDX-License-Identifier: MIT
// Directive lines: #define and #include.
#ifndef MARLOVEN_SOURCE_DIRECTIVES_H_
#define MARLOVEN_SOURCE_DIRECTIVES_H_

#include <string_view>

namespace marloven {

class OutputWriter;
struct SourceState;

/// Handles the directive line `line` whose "#" is at `first`. `path` and
/// `line_number` say where it stands. Returns 0, or the exit code of the
/// condition that ends the run after its message has been written.
int HandleDirective(SourceState& run, std::string_view line, size_t first, std::string_view path,
                    long line_number, OutputWriter& out);

/// Handles the rest of a #define line, from `cursor`: a name, then the
/// value (the rest of the line). No value retires the definition.
int HandleDefine(SourceState& run, std::string_view line, size_t cursor, std::string_view path,
                 long line_number);

}  // namespace marloven

#endif  // MARLOVEN_SOURCE_DIRECTIVES_H_
