// SPDX-License-Identifier: MIT
// The line-map file a run writes when MARLOVEN_LINE_MAP names one (its
// format is in source/line_map_file.h).
#ifndef MARLOVEN_DRIVER_LINE_MAP_WRITER_H_
#define MARLOVEN_DRIVER_LINE_MAP_WRITER_H_

#include <string>

namespace marloven {

struct RunState;

/// Writes the map of every output line of the run to file `path` (empty:
/// nothing is written), each source file named as it was opened. The file
/// is replaced whole or not at all, as the dependency file is. Returns 0,
/// or kExitCannotOpen after an error message when the file would replace
/// the output, a source file or `dependency_file` (the file the run writes
/// its make rule to, or empty), a source name holds a line end, or the
/// file cannot be written.
int WriteLineMap(RunState& run, const std::string& path, const std::string& dependency_file);

}  // namespace marloven

#endif  // MARLOVEN_DRIVER_LINE_MAP_WRITER_H_
