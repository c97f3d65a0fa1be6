// SPDX-License-Identifier: MIT

#include "driver/trace.h"

#include <cstdint>
#include <limits>

#include "platform/console.h"
#include "platform/exit_codes.h"
#include "platform/input_file.h"
#include "platform/system_text.h"
#include "source/diagnostics.h"
#include "source/line_map_file.h"
#include "text/decimal_number.h"
#include "text/white_space.h"

namespace marloven {
namespace {

// Report lines longer than this are copied without being read.
constexpr size_t kMaxReportLine = 64 * 1024;

// Reads the digits at the start of *text into *number and moves past them;
// false when there are none or too many for a line number.
bool TakeNumber(std::string_view* text, long* number) {
  int64_t value = 0;
  std::string_view rest = *text;
  if (!TakeDecimal(&rest, &value) || value > std::numeric_limits<long>::max()) return false;
  *text = rest;
  *number = static_cast<long>(value);
  return true;
}

// Removes `prefix` from the start of *text; false when it is not there.
bool Take(std::string_view* text, std::string_view prefix) {
  if (!text->starts_with(prefix)) return false;
  text->remove_prefix(prefix.size());
  return true;
}

// "Error N running PATH, line L: TEXT" in Regina's form or ooRexx's; fills
// the error number, the line and the text.
bool ParseErrorLine(std::string_view line, long* error, long* output_line, std::string_view* text) {
  if (!Take(&line, "Error ") || !TakeNumber(&line, error) || !Take(&line, " running ")) {
    return false;
  }
  // The path may hold anything, so the line is the last one named.
  for (std::string_view marker : {std::string_view("\", line "), std::string_view(" line ")}) {
    const size_t at = line.rfind(marker);
    if (at == std::string_view::npos) continue;
    std::string_view rest = line.substr(at + marker.size());
    if (TakeNumber(&rest, output_line) && Take(&rest, ":")) {
      *text = rest.substr(SkipWhiteSpace(rest));
      return true;
    }
  }
  return false;
}

// "    L +++ clause" or "    L *-* clause"; fills the line and the clause.
bool ParseTracebackLine(std::string_view line, long* output_line, std::string_view* clause) {
  line.remove_prefix(SkipWhiteSpace(line));
  if (!TakeNumber(&line, output_line)) return false;
  if (!Take(&line, " +++") && !Take(&line, " *-*")) return false;
  if (!line.empty() && line[0] != ' ') return false;
  *clause = line.substr(SkipWhiteSpace(line));
  return true;
}

}  // namespace

std::string TraceReportLine(const LineMapTable& table, std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  long output_line = 0;
  long error = 0;
  std::string_view text;
  std::string kind;
  if (ParseErrorLine(line, &error, &output_line, &text)) {
    kind = ": error: Error " + std::to_string(error) + ": ";
  } else if (ParseTracebackLine(line, &output_line, &text)) {
    kind = ": note: ";
  } else {
    return std::string();
  }
  std::string file;
  long source_line = 0;
  if (!table.Lookup(output_line, &file, &source_line)) return std::string();
  return file + ":" + std::to_string(source_line) + kind + std::string(text);
}

int RunTrace(Console& console, const Diagnostics& diagnostics, const std::string& map_path) {
  InputFile in;
  std::string error;
  std::string text;
  std::string line;
  if (!in.Open(map_path, &error)) {
    Report(console, diagnostics, nullptr,
           FormatText("ERROR: Cannot open the line map \"%s\" (%s)\a\a\n\n", map_path.c_str(),
                      error.c_str()));
    return kExitCannotOpen;
  }
  while (in.ReadLine(&line)) text += line + "\n";
  if (in.error()) {
    Report(console, diagnostics, nullptr,
           FormatText("ERROR: Read error on the line map \"%s\"\a\a\n\n", map_path.c_str()));
    return kExitCannotOpen;
  }
  LineMapTable table;
  if (!ParseLineMapFile(text, &table, &error)) {
    Report(console, diagnostics, nullptr,
           FormatText("ERROR: \"%s\" is not a line map: %s\a\a\n\n", map_path.c_str(),
                      error.c_str()));
    return kExitCannotOpen;
  }
  line.clear();
  // A longer line names no output line; it is copied on in pieces, so that
  // input without line ends never piles up.
  bool too_long = false;
  for (int c = console.ReadChar();; c = console.ReadChar()) {
    if (c >= 0) line += static_cast<char>(c);
    if (c >= 0 && c != '\n') {
      if (line.size() >= kMaxReportLine) {
        console.Out(line);
        line.clear();
        too_long = true;
        if (console.OutFailed()) break;
      }
      continue;
    }
    if (too_long) {
      console.Out(line);
      too_long = false;
      line.clear();
      if (c < 0 || console.OutFailed()) break;
      continue;
    }
    if (line.empty()) break;
    console.Out(line);
    std::string_view report_line(line);
    if (report_line.back() == '\n') report_line.remove_suffix(1);
    const std::string added = TraceReportLine(table, report_line);
    if (!added.empty()) {
      if (line.back() != '\n') console.Out("\n");
      console.Out(added + "\n");
    }
    // Each line goes on as soon as it is complete, so that a report read
    // as it is written (tail -f, a long run) is seen as it comes.
    console.Flush();
    if (c < 0 || console.OutFailed()) break;
    line.clear();
  }
  console.Flush();
  if (const int read_error = console.InError()) {
    Report(console, diagnostics, nullptr,
           FormatText("ERROR: Read error on standard input (%s)\a\a\n\n",
                      ErrorText(read_error).c_str()));
    return kExitReadError;
  }
  // The copy is this mode's product: losing it is an error, not a success.
  if (console.OutFailed()) {
    Report(console, diagnostics, nullptr, "ERROR: Write error on standard output\a\a\n\n");
    return kExitWriteError;
  }
  return kExitOk;
}

}  // namespace marloven
