// SPDX-License-Identifier: MIT

#include "driver/syntax_check.h"

#include <algorithm>
#include <string>

#include "platform/console.h"
#include "platform/exit_codes.h"
#include "source/diagnostics.h"
#include "platform/file_io.h"
#include "platform/rexx_check.h"
#include "driver/run_state.h"

namespace marloven {

namespace {

// The number that follows the first occurrence of `marker` that is followed
// by digits, or 0.
long NumberAfter(std::string_view messages, std::string_view marker) {
  for (size_t at = messages.find(marker); at != std::string_view::npos;
       at = messages.find(marker, at + 1)) {
    size_t end = at + marker.size();
    long number = 0;
    while (end < messages.size() && messages[end] >= '0' && messages[end] <= '9' &&
           number < 1000000000L) {
      number = number * 10 + (messages[end] - '0');
      ++end;
    }
    if (end > at + marker.size()) return number;
  }
  return 0;
}

// The interpreter's own text for the error, from the first line of its
// messages: "Error 6 running "PATH", line 3: TEXT" (or "running "PATH":
// TEXT") gives "Error 6: TEXT"; empty when that line has another form.
std::string InterpreterErrorText(std::string_view messages) {
  std::string_view first = messages.substr(0, messages.find('\n'));
  constexpr std::string_view kError = "Error ";
  if (!first.starts_with(kError)) return std::string();
  const size_t number_end = first.find_first_not_of("0123456789", kError.size());
  const std::string_view number = first.substr(kError.size(), number_end - kError.size());
  size_t text_at = first.find("\", line ", number_end);
  if (text_at != std::string_view::npos) {
    text_at = first.find_first_not_of("0123456789", text_at + 8);
    if (text_at != std::string_view::npos && first.substr(text_at, 1) != ":") {
      text_at = std::string_view::npos;
    }
  } else {
    text_at = first.find("\":", number_end);
    if (text_at != std::string_view::npos) ++text_at;
  }
  if (number.empty() || text_at == std::string_view::npos) return std::string();
  std::string_view text = first.substr(text_at + 1);
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  return "Error " + std::string(number) + ": " + std::string(text);
}

// In the editor form, the line that places the rejection in the source; it
// comes before the interpreter's own report, whose line names the output,
// so that an editor goes to the source first.
void ReportCheckPlace(const RunState& run, const RexxCheckOutcome& outcome,
                      const std::string& error_line) {
  const LineMap& line_map = run.source.line_map;
  const long output_line = FindReportedLine(outcome.messages);
  std::string text = InterpreterErrorText(outcome.messages);
  if (text.empty()) text = EditorText(error_line);
  long source_line = 0;
  uint32_t file = 0;
  SourcePlace place;
  if (line_map.Lookup(output_line, &file, &source_line)) {
    place = SourcePlace{run.source.sources[file].opened_path, source_line};
  } else if (output_line > 0 && output_line <= line_map.lines()) {
    place = SourcePlace{run.output_open_path, output_line};
  }
  run.console.Err(EditorLine(place.line > 0 ? &place : nullptr, Severity::kError, text));
}

}  // namespace

long FindReportedLine(std::string_view messages) {
  // The first line of a message names the line as ", line N:"; errors found
  // while parsing name it only in their detail, as "[Syntax error at line N]".
  if (long line = NumberAfter(messages, ", line ")) return line;
  return NumberAfter(messages, "error at line ");
}

int RunSyntaxCheck(RunState& run) {
  const RexxCheckOutcome outcome =
      run.system.checker->Check(MakeAbsolutePath(run.output_open_path));
  if (outcome.accepted) return kExitOk;

  Console& console = run.console;
  const std::string& shown_output = run.source.texts.OutputPath;
  const LineMap& line_map = run.source.line_map;
  const std::string error_line = FormatText("ERROR: RexxStart() returned Rc=%ld loading \"%s\"\a\n",
                                           outcome.rc, shown_output.c_str());
  console.Err(error_line);
  if (run.source.diagnostics.editor_form) ReportCheckPlace(run, outcome, error_line);
  if (outcome.crash_signal != 0) {
    console.ErrF("The REXX interpreter crashed on signal %d (%s).\n", outcome.crash_signal,
                 SignalText(outcome.crash_signal).c_str());
  }
  if (!outcome.messages.empty()) {
    console.Err(outcome.messages);
    if (outcome.messages.back() != '\n') console.Err("\n");
  }
  // The header and the markers are the tool's own lines: they are shown as
  // lines of the output itself.
  const long output_line = FindReportedLine(outcome.messages);
  std::string path;
  long source_line;
  if (line_map.Lookup(output_line, &path, &source_line)) {
    console.ErrF("    at %s(%ld)\n", path.c_str(), source_line);
  } else if (output_line > 0 && output_line <= line_map.lines()) {
    console.ErrF("    at %s(%ld)\n", shown_output.c_str(), output_line);
  }
  return kExitCheckFailed;
}

}  // namespace marloven
