// SPDX-License-Identifier: MIT
// The line-map file and --trace on arbitrary bytes. The input is split at
// its first 0xFF byte: the part before is read as a line-map file, the part
// after (or the whole input, without one) as an error report. Whatever the
// map is made of:
//   - a refused text gives a reason, and an empty table;
//   - an accepted one has ranges in output order that never overlap, each
//     naming a file of the table, and writing it out and reading it back
//     gives the same table;
//   - every line of the report gets
//     either nothing or "FILE:LINE: error: " / "FILE:LINE: note: " where
//     the table maps the line it names to FILE and LINE.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/trace.h"
#include "fuzz/fuzz_check.h"
#include "source/line_map_file.h"

namespace {

using marloven::FormatLineMapFile;
using marloven::LineMapTable;
using marloven::LineRange;
using marloven::ParseLineMapFile;
using marloven::TraceReportLine;

bool SameTable(const LineMapTable& a, const LineMapTable& b) {
  if (a.ranges.size() != b.ranges.size()) return false;
  for (size_t i = 0; i < a.ranges.size(); ++i) {
    const LineRange& x = a.ranges[i];
    const LineRange& y = b.ranges[i];
    if (x.first_output != y.first_output || x.last_output != y.last_output ||
        x.first_source != y.first_source || a.files[x.file] != b.files[y.file]) {
      return false;
    }
  }
  return true;
}

// Checks what TraceReportLine adds after `line`.
void CheckTraceLine(const LineMapTable& table, std::string_view line) {
  const std::string added = TraceReportLine(table, line);
  if (added.empty()) return;
  for (const std::string& file : table.files) {
    if (!added.starts_with(file + ":")) continue;
    std::string_view rest = std::string_view(added).substr(file.size() + 1);
    const size_t colon = rest.find(": ");
    if (colon == std::string_view::npos) continue;
    const std::string number(rest.substr(0, colon));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string_view kind = rest.substr(colon + 2);
    if (!kind.starts_with("error: Error ") && !kind.starts_with("note: ")) continue;
    // Some output line maps to this file and line.
    for (const LineRange& range : table.ranges) {
      if (table.files[range.file] != file) continue;
      const long source = std::stol(number);
      if (source >= range.first_source &&
          source - range.first_source <= range.last_output - range.first_output) {
        return;
      }
    }
  }
  FUZZ_CHECK(!"the added line names no place of the map");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\xff');
  const std::string_view text = input.substr(0, split);
  const std::string_view report = split == std::string_view::npos ? input : input.substr(split + 1);
  LineMapTable table;
  std::string error;
  if (!ParseLineMapFile(text, &table, &error)) {
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(table.ranges.empty());
  } else {
    long last = 0;
    for (const LineRange& range : table.ranges) {
      FUZZ_CHECK(range.first_output > last);
      FUZZ_CHECK(range.last_output >= range.first_output);
      FUZZ_CHECK(range.first_source >= 1);
      FUZZ_CHECK(range.file < table.files.size());
      last = range.last_output;
    }
    LineMapTable again;
    FUZZ_CHECK(ParseLineMapFile(FormatLineMapFile(table, "out.cmd"), &again, &error));
    FUZZ_CHECK(SameTable(table, again));
  }
  for (size_t start = 0; start <= report.size();) {
    size_t end = report.find('\n', start);
    if (end == std::string_view::npos) end = report.size();
    CheckTraceLine(table, report.substr(start, end - start));
    start = end + 1;
  }
  return 0;
}
