// SPDX-License-Identifier: MIT
// `marloven --trace MAP`: an interpreter's error report, read on standard
// input, copied to standard output with the source file and line added
// after each line that names a line of the command file, in the form
// editors read ("FILE:LINE: error: TEXT").
#ifndef MARLOVEN_DRIVER_TRACE_H_
#define MARLOVEN_DRIVER_TRACE_H_

#include <string>
#include <string_view>

namespace marloven {

class Console;
struct Diagnostics;
struct LineMapTable;

/// The line to add after `line` of an error report, without its line end,
/// or an empty text when `line` names no output line that `table` maps.
/// Two kinds of line name one:
///   Error 41 running "/x/OUT.CMD", line 16: Bad arithmetic conversion
///   Error 41 running /x/OUT.CMD line 16:  Bad arithmetic conversion.
/// (Regina's form, then ooRexx's) give "FILE:LINE: error: Error 41: TEXT";
/// a traceback line, "    16 +++ clause" or "    16 *-* clause", gives
/// "FILE:LINE: note: clause".
std::string TraceReportLine(const LineMapTable& table, std::string_view line);

/// Reads line-map file `map_path`, then copies standard input to standard
/// output through TraceReportLine. Returns 0, or kExitCannotOpen after an
/// error message (see Report) when the map cannot be read or is not a line
/// map, or kExitWriteError when standard output could not be written (the
/// rest of the input is then not read).
int RunTrace(Console& console, const Diagnostics& diagnostics, const std::string& map_path);

}  // namespace marloven

#endif  // MARLOVEN_DRIVER_TRACE_H_
