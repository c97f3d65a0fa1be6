// SPDX-License-Identifier: MIT
// Where the run's output goes: the checks on its name before anything is
// written, the temporary file it is written to, and the move into place
// when the run stops.
#ifndef MARLOVEN_DRIVER_OUTPUT_PLACEMENT_H_
#define MARLOVEN_DRIVER_OUTPUT_PLACEMENT_H_

#include <string>

namespace marloven {

struct RunState;

/// Refuses an output that is the main input itself (located as `input`),
/// before anything is opened or emptied. Returns 0 or the exit code after
/// its message.
int CheckOutputIsNotInput(RunState& run, const std::string& input);

/// Refuses the output's name and the main file's when the header could not
/// hold them as they are.
int CheckHeaderNames(RunState& run);

/// Makes the file the run writes: a temporary file next to the file the
/// output's name leads to, or an error message and its exit code. An
/// output that exists and is not a regular file is refused before anything
/// is written: a FIFO, a device or a terminal cannot be replaced, and
/// reading it back for the check would wait or see other text.
int OpenOutput(RunState& run);

/// Refuses to place the output when the file at its name is one of the
/// run's sources, which is never replaced: removes the written file.
/// Returns 0, or the exit code after its message.
int RefuseSourceAtOutput(RunState& run);

/// Ends the output of a run that stopped with `code`, once its last step is
/// done: moves the written file into place, so that the output keeps every
/// line written, unless the file at the output's name is one of the run's
/// sources (see RefuseSourceAtOutput), or the run failed (a code other
/// than 0 and the check's rejection) where a file stands at the output's
/// name: that file is left as it was, and the written one removed.
/// Returns `code`, or the exit code of a failure after its message.
int PlaceOutput(RunState& run, int code);

/// Closes the output after a run; returns 0 or the write-error exit code.
int CloseOutput(RunState& run);

}  // namespace marloven

#endif  // MARLOVEN_DRIVER_OUTPUT_PLACEMENT_H_
