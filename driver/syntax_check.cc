// SPDX-License-Identifier: MIT

#include "driver/syntax_check.h"

#include <string>

#include "driver/run_state.h"
#include "platform/console.h"
#include "platform/exit_codes.h"
#include "platform/system_text.h"
#include "source/diagnostics.h"
#include "source/file_processor.h"
#include "syntax_check/rexx_check.h"
#include "text/keyword_table.h"

namespace marloven {

namespace {

// Whether the file name of `path` ends in ".so" or ".so.VERSION".
bool NamesASharedLibrary(std::string_view path) {
  const std::string_view name = path.substr(path.rfind('/') + 1);
  const size_t so = name.rfind(".so");
  if (so == std::string_view::npos || so == 0) return false;
  const std::string_view version = name.substr(so + 3);
  if (version.empty()) return true;
  if (version.size() < 2 || version[0] != '.' || version.back() == '.') return false;
  return version.find_first_not_of("0123456789.", 1) == std::string_view::npos &&
         version.find("..") == std::string_view::npos;
}

// The result of both interpreters for REXX error 5, "System resources
// exhausted".
constexpr long kRexxResourcesExhaustedRc = -5;

// Regina's result for REXX error 3, "Failure during initialization", which
// it also gives when its tokeniser's memory runs out ("Error 3.1: ... out
// of dynamic memory in ...").
constexpr long kRexxInitialisationFailedRc = -3;

// Whether the interpreter's result says it ran out of memory, in any of
// the forms it says so.
bool IsOutOfMemory(const RexxCheckOutcome& outcome) {
  if (outcome.rc == kRexxResourcesExhaustedRc) return true;
  return outcome.rc == kRexxInitialisationFailedRc &&
         outcome.messages.find("out of dynamic memory") != std::string::npos;
}

const char* InterpreterName(RexxInterpreter interpreter) {
  return interpreter == RexxInterpreter::kOoRexx ? "ooRexx" : "Regina";
}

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
  // A line of the tool's own stands for a place in a source: the header
  // for the main file's first line, a file's markers for its first or last
  // line, the markers around an include for the #include line.
  if (line_map.Lookup(output_line, &file, &source_line) ||
      (line_map.LookupOwn(output_line, &file, &source_line) && file < run.source.sources.size())) {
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

bool ParseRexxSetting(std::string_view value, RexxCheckRequest* request) {
  if (value.empty() || EqualsIgnoringAsciiCase(value, "regina")) {
    request->interpreter = RexxInterpreter::kRegina;
    request->library = kOoRexxLibrary;
  } else if (EqualsIgnoringAsciiCase(value, "oorexx")) {
    request->interpreter = RexxInterpreter::kOoRexx;
    request->library = kOoRexxLibrary;
  } else if (NamesASharedLibrary(value)) {
    request->interpreter = RexxInterpreter::kOoRexx;
    request->library = std::string(value);
  } else {
    return false;
  }
  return true;
}

bool ParseCheckTimeout(std::string_view value, int* seconds) {
  if (value.empty()) {
    *seconds = kDefaultCheckTimeout;
    return true;
  }
  if (value.size() > 9 || value.find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  int number = 0;
  for (char digit : value) number = number * 10 + (digit - '0');
  if (number > kLongestCheckTimeout) return false;
  *seconds = number;
  return true;
}

int RunSyntaxCheck(RunState& run) {
  RexxCheckRequest request = run.check;
  request.program = run.output_open_path;
  request.program_descriptor = run.output.content_descriptor();
  const RexxCheckOutcome outcome = run.system.checker->Check(request);
  if (outcome.accepted) return kExitOk;

  Console& console = run.console;
  const std::string& shown_output = run.source.texts.OutputPath;
  const Diagnostics& diagnostics = run.source.diagnostics;
  if (!outcome.start_error.empty()) {
    Report(console, diagnostics, nullptr,
           FormatText("ERROR: %s cannot check \"%s\": %s\a\n",
                      InterpreterName(request.interpreter), shown_output.c_str(),
                      outcome.start_error.c_str()));
    return kExitCheckFailed;
  }
  if (outcome.timed_out) {
    Report(console, diagnostics, nullptr,
           FormatText("ERROR: %s did not finish checking \"%s\" within %d second%s and was "
                      "stopped (MARLOVEN_CHECK_TIMEOUT)\a\n",
                      InterpreterName(request.interpreter), shown_output.c_str(),
                      request.timeout_seconds, request.timeout_seconds == 1 ? "" : "s"));
    if (!outcome.messages.empty()) {
      console.Err(outcome.messages);
      if (outcome.messages.back() != '\n') console.Err("\n");
    }
    return kExitCheckFailed;
  }
  const LineMap& line_map = run.source.line_map;
  const std::string error_line = FormatText("ERROR: RexxStart() returned Rc=%ld loading \"%s\"\a\n",
                                           outcome.rc, shown_output.c_str());
  console.Err(error_line);
  // The interpreter ran out of memory while reading the program: the line
  // it names is where that happened, not a fault of that line.
  if (IsOutOfMemory(outcome)) {
    if (!outcome.messages.empty()) {
      console.Err(outcome.messages);
      if (outcome.messages.back() != '\n') console.Err("\n");
    }
    Report(console, diagnostics, nullptr, "ERROR: Out of memory\a\a\n\n");
    return kExitNoMemory;
  }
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
