// SPDX-License-Identifier: MIT

#include "driver/syntax_check.h"

#include <string>

#include "platform/console.h"
#include "platform/exit_codes.h"
#include "source/diagnostics.h"
#include "source/file_processor.h"
#include "platform/file_io.h"
#include "platform/rexx_check.h"
#include "driver/run_state.h"

namespace marloven {

namespace {

// The interpreter's own text for the error, as "Error N: TEXT" with the
// number of its first error line; empty when its report has none.
std::string InterpreterErrorText(const RexxErrorReport& report) {
  if (report.code.empty() || report.text.empty()) return std::string();
  return "Error " + report.code.substr(0, report.code.find('.')) + ": " + report.text;
}

// In the editor form, the line that places the rejection in the source; it
// comes before the interpreter's own report, whose line names the output,
// so that an editor goes to the source first.
void ReportCheckPlace(const RunState& run, const RexxCheckOutcome& outcome,
                      const std::string& error_line) {
  const LineMap& line_map = run.source.line_map;
  const long output_line = outcome.report.line;
  std::string text = InterpreterErrorText(outcome.report);
  if (text.empty()) text = EditorText(error_line);
  long source_line = 0;
  uint32_t file = 0;
  SourcePlace place;
  std::vector<SourcePlace> included_from;
  if (line_map.Lookup(output_line, &file, &source_line)) {
    place = SourcePlace{run.source.sources[file].opened_path, source_line};
    included_from = IncludedFrom(run.source, file);
  } else if (output_line > 0 && output_line <= line_map.lines()) {
    place = SourcePlace{run.output_open_path, output_line};
  }
  run.console.Err(EditorLine(place.line > 0 ? &place : nullptr, Severity::kError, text));
  for (const SourcePlace& site : included_from) {
    run.console.Err(EditorLine(&site, Severity::kNote, "included from here"));
  }
}

}  // namespace

int RunSyntaxCheck(RunState& run) {
  RexxCheckRequest request;
  request.program = run.output_open_path;
  const RexxCheckOutcome outcome = run.system.checker->Check(request);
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
  const long output_line = outcome.report.line;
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
