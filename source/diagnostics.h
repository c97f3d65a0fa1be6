// SPDX-License-Identifier: MIT
// Error messages, as the tool has always shown them and, when asked for,
// each followed by a line in the form compilers use and editors read:
//
//   lib/calc.rxs:5: error: Unmatched "/*" or quote
//   main.rxs:3: note: included from here
//   marloven: error: Not enough parameters
#ifndef MARLOVEN_SOURCE_DIAGNOSTICS_H_
#define MARLOVEN_SOURCE_DIAGNOSTICS_H_

#include <string>
#include <string_view>
#include <vector>

namespace marloven {

class Console;

/// A line of a source file, the file named as it was opened (its own
/// letter case, relative where it was found by a relative name).
struct SourcePlace {
  std::string_view file;
  long line = 0;
};

/// How a message ranks in the editor form.
enum class Severity { kError, kWarning, kNote };

/// Whether messages get their editor-form line (MARLOVEN_DIAGNOSTICS=gnu).
struct Diagnostics {
  bool editor_form = false;
};

/// Reads a MARLOVEN_DIAGNOSTICS value: empty (off) or "gnu" in any letter
/// case. Returns false for anything else.
bool ParseDiagnosticsSetting(std::string_view value, Diagnostics* diagnostics);

/// The text of a message as the editor form shows it: its first line
/// without a leading "ERROR: ", "ERROR  : " or "WARNING: ", without bells
/// and without white space at its end.
std::string EditorText(std::string_view message);

/// "FILE:LINE: error: TEXT" (or "warning:", "note:"), or with no place
/// "marloven: error: TEXT"; with a line end.
std::string EditorLine(const SourcePlace* place, Severity severity, std::string_view text);

/// Writes `message` to standard error as it is. In the editor form it is
/// followed by EditorLine(place, severity, TEXT), then by a note "included
/// from here" for each place in `included_from`, innermost first. TEXT is
/// `editor_text` where one is given (what the editor line says in words of
/// its own), else EditorText(message).
void Report(Console& console, const Diagnostics& diagnostics, const SourcePlace* place,
            std::string_view message, Severity severity = Severity::kError,
            const std::vector<SourcePlace>& included_from = {},
            std::string_view editor_text = {});

}  // namespace marloven

#endif  // MARLOVEN_SOURCE_DIAGNOSTICS_H_
