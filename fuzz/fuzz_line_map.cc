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
//     the table maps the line it names to FILE and LINE; no name of the
//     table makes that line ambiguous (a ":" and digits in it are refused).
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

// The line number at the start of `digits` (all of it digits), or -1 when
// it is none or larger than any a map holds.
long LineNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 12) return -1;
  long value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Checks what TraceReportLine adds after `line`: "FILE:LINE: error: Error "
// or "FILE:LINE: note: " for a FILE and LINE that some output line of the
// map maps to. A map names no file whose ":" and digits could be read as a
// line number, so at most one name of the map reads the line: the longest
// that starts it is taken.
void CheckTraceLine(const LineMapTable& table, std::string_view line) {
  const std::string added = TraceReportLine(table, line);
  if (added.empty()) return;
  const std::string* named = nullptr;
  for (const std::string& file : table.files) {
    FUZZ_CHECK(marloven::FitsLineMapFile(file));
    if (added.starts_with(file + ":") && (named == nullptr || file.size() > named->size())) {
      named = &file;
    }
  }
  FUZZ_CHECK(named != nullptr);
  const std::string_view rest = std::string_view(added).substr(named->size() + 1);
  const size_t colon = rest.find(": ");
  FUZZ_CHECK(colon != std::string_view::npos);
  const long source = LineNumber(rest.substr(0, colon));
  FUZZ_CHECK(source >= 1);
  const std::string_view kind = rest.substr(colon + 2);
  FUZZ_CHECK(kind.starts_with("error: Error ") || kind.starts_with("note: "));
  // Some output line maps to this file and line.
  for (const LineRange& range : table.ranges) {
    if (table.files[range.file] == *named && source >= range.first_source &&
        source - range.first_source <= range.last_output - range.first_output) {
      return;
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
