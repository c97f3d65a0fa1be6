// SPDX-License-Identifier: MIT
// The line-map file: where each line of a command file came from, written
// after a build so that an error the interpreter reports at run time can
// be traced back to its source line. A text for grep and awk:
//
//   # marloven line map 1
//   # output: out.cmd
//   # output-first output-last source-first source-file
//   9 12 1 main.rxs
//   14 15 3 lib/calc.rxs
//
// Each line that does not start with "#" is one range: output lines 9 to
// 12 are lines 1 to 4 of main.rxs. The file name is the rest of the line,
// blanks and all, as the run opened it. Each line of the tool's own (header
// and markers, left out above) is a range of one line at the source line it
// stands for.
#ifndef MARLOVEN_SOURCE_LINE_MAP_FILE_H_
#define MARLOVEN_SOURCE_LINE_MAP_FILE_H_

#include <string>
#include <string_view>
#include <vector>

#include "source/line_map.h"

namespace marloven {

/// The first line of every line-map file.
inline constexpr std::string_view kLineMapFirstLine = "# marloven line map 1";

/// A line map as the file holds it: ranges in output order, each naming its
/// file by an index into `files`.
struct LineMapTable {
  std::vector<std::string> files;
  std::vector<LineRange> ranges;

  /// Finds output line `output_line`. Returns false when no range holds it.
  bool Lookup(long output_line, std::string* file, long* line) const;
};

/// Why `name` cannot be written to a line-map file, or null when it can: a
/// line feed or a carriage return would end its line; a ":" followed by
/// digits up to another ":" or the name's end would make the editor line
/// --trace adds for it ("NAME:LINE: ...") name another file and line.
const char* LineMapCannotName(std::string_view name);

/// True when `name` can be written to a line-map file (see
/// LineMapCannotName).
bool FitsLineMapFile(std::string_view name);

/// The text of the line-map file of `table` for output file `output_name`
/// (as given on the command line). Every file name must fit (see
/// FitsLineMapFile); in the comment line the output's line ends are shown
/// as "?".
std::string FormatLineMapFile(const LineMapTable& table, std::string_view output_name);

/// Reads the text of a line-map file into *table. On a text that is not
/// one (another first line, a line that is not a range, ranges out of
/// order or overlapping) returns false, leaves *table empty and fills
/// *error with what is wrong and the line number.
bool ParseLineMapFile(std::string_view text, LineMapTable* table, std::string* error);

}  // namespace marloven

#endif  // MARLOVEN_SOURCE_LINE_MAP_FILE_H_
