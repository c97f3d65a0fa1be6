// SPDX-License-Identifier: MIT

#include "driver/syntax_check.h"

#include <string>

#include "platform/exit_codes.h"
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
  console.ErrF("ERROR: RexxStart() returned Rc=%ld loading \"%s\"\a\n", outcome.rc,
               shown_output.c_str());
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
