// SPDX-License-Identifier: MIT

#include "source/line_map_file.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>

#include "text/decimal_number.h"

namespace marloven {
namespace {

// Reads a decimal number of 1 to 12 digits from the start of *text,
// followed by one blank, and moves *text past both. Larger numbers are
// refused, not wrapped.
bool ReadNumber(std::string_view* text, long* number) {
  // The number is read from a copy of the view, so a refused text leaves both *text and *number as
  // they were.
  int64_t value = 0;
  std::string_view rest = *text;
  // The check against the largest long matters where long has 32 bits: 3000000000 fits value but
  // would change in the cast below. The blank is required, so "3" at the end of a line fails even
  // though its digits are fine.
  if (!TakeDecimal(&rest, &value) || value > std::numeric_limits<long>::max() ||
      !rest.starts_with(' ')) {
    return false;
  }
  *text = rest.substr(1);
  *number = static_cast<long>(value);
  return true;
}

// Reads one range line; the file name is the rest of the line.
bool ParseRange(std::string_view line, LineRange* range, std::string_view* file) {
  // Each call moves line past one number and one blank, so the order of the calls is the order of
  // the columns. With "14 15 3 lib/my calc.rxs", what is left after the third is the name with its
  // own blank. On failure *range may be partly filled, and the caller drops it.
  if (!ReadNumber(&line, &range->first_output) || !ReadNumber(&line, &range->last_output) ||
      !ReadNumber(&line, &range->first_source)) {
    return false;
  }
  // A name with a carriage return left is one no map holds.
  if (line.empty() || !FitsLineMapFile(line) || range->first_output < 1 ||
      range->first_source < 1 || range->last_output < range->first_output) {
    return false;
  }
  *file = line;
  return true;
}

}  // namespace

bool LineMapTable::Lookup(long output_line, std::string* file, long* line) const {
  // Finds the first range that starts after output_line; the one before it is the only range that
  // can hold the line. This relies on ranges that ascend and do not overlap, as ParseLineMapFile
  // enforces.
  auto after = std::upper_bound(ranges.begin(), ranges.end(), output_line,
                                [](long wanted, const LineRange& range) {
                                  return wanted < range.first_output;
                                });
  // The line comes before the first range, or there are no ranges.
  if (after == ranges.begin()) return false;
  const LineRange& range = *(after - 1);
  if (output_line > range.last_output) return false;
  *file = files[range.file];
  *line = range.first_source + (output_line - range.first_output);
  return true;
}

const char* LineMapCannotName(std::string_view name) {
  if (name.find_first_of("\r\n") != std::string_view::npos) return "it holds a line end";
  // Every colon is tried, since a harmless one may come before one that matters: in "x:y:0:" only
  // the second has digits up to another colon.
  for (size_t colon = name.find(':'); colon != std::string_view::npos;
       colon = name.find(':', colon + 1)) {
    size_t end = colon + 1;
    while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
    // At least one digit is needed, so "a::b" passes, and the digits must run up to a colon or the
    // end, so "a:1b.rxs" passes too.
    if (end > colon + 1 && (end == name.size() || name[end] == ':')) {
      return "it holds a \":\" and digits that editors would read as a line number";
    }
  }
  return nullptr;
}

bool FitsLineMapFile(std::string_view name) { return LineMapCannotName(name) == nullptr; }

std::string FormatLineMapFile(const LineMapTable& table, std::string_view output_name) {
  std::string shown(output_name);
  // A line end kept in the output name would end the comment early, and the rest could be read
  // back as a range.
  std::replace_if(shown.begin(), shown.end(), [](char c) { return c == '\n' || c == '\r'; }, '?');
  std::string text(kLineMapFirstLine);
  text += "\n# output: " + shown + "\n# output-first output-last source-first source-file\n";
  // Ranges are written in table order, and each one's file must be a valid index into table.files.
  for (const LineRange& range : table.ranges) {
    text += std::to_string(range.first_output) + ' ' + std::to_string(range.last_output) + ' ' +
            std::to_string(range.first_source) + ' ' + table.files[range.file] + '\n';
  }
  return text;
}

bool ParseLineMapFile(std::string_view text, LineMapTable* result, std::string* error) {
  // Read into a table of its own, so that a refused text leaves none.
  *result = LineMapTable();
  LineMapTable table_read;
  LineMapTable* table = &table_read;
  // Gives each distinct name its index in table->files, so ranges of the same file share one
  // entry.
  std::unordered_map<std::string, uint32_t> file_numbers;
  long line_number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Takes off one carriage return only; a second one stays in the name and makes ParseRange
    // refuse the line.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++line_number;
    if (line_number == 1) {
      if (line != kLineMapFirstLine) {
        *error = "it does not start with \"" + std::string(kLineMapFirstLine) + "\"";
        return false;
      }
      continue;
    }
    // Skipped lines have been counted already, so the numbers in error messages match the text as
    // an editor shows it.
    if (line.empty() || line[0] == '#') continue;
    LineRange range;
    std::string_view file;
    if (!ParseRange(line, &range, &file)) {
      *error = "line " + std::to_string(line_number) +
               " is not \"OUTPUT-FIRST OUTPUT-LAST SOURCE-FIRST SOURCE-FILE\"";
      return false;
    }
    // Lookup's binary search needs this order. Ranges may touch but not share a line: 11 may
    // follow 9-10, while 5-6 after 1-5 is refused.
    if (!table->ranges.empty() && range.first_output <= table->ranges.back().last_output) {
      *error = "line " + std::to_string(line_number) + " does not follow the range before it";
      return false;
    }
    // For a name seen before, emplace changes nothing and at gives its old number. For a new one,
    // the number is the size of files before the name is appended, which is the index it then
    // gets.
    auto [at, added] = file_numbers.emplace(std::string(file), table->files.size());
    if (added) table->files.emplace_back(file);
    range.file = at->second;
    table->ranges.push_back(range);
  }
  // Only a text without a single byte gets here with no lines counted; the first line alone is a
  // valid map without ranges.
  if (line_number == 0) {
    *error = "it is empty";
    return false;
  }
  *result = std::move(table_read);
  return true;
}

}  // namespace marloven
