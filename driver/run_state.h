// SPDX-License-Identifier: MIT
// The state of one run as the driver holds it: what the source processor
// works with, and the driver's own part (the output as given and the file
// written for it, the seams through which the system is reached).
#ifndef MARLOVEN_DRIVER_RUN_STATE_H_
#define MARLOVEN_DRIVER_RUN_STATE_H_

#include <string>
#include <vector>

#include "defines/define_list.h"
#include "platform/console.h"
#include "platform/file_status.h"
#include "platform/output_file.h"
#include "platform/file_system.h"
#include "syntax_check/rexx_check.h"
#include "source/output_writer.h"
#include "source/source_state.h"

namespace marloven {

/// The parts of the system a run goes through; a test replaces one to
/// inject a fault. Each must outlive the run.
struct RunSystem {
  FileSystem* files = &SystemFileSystem();
  SyntaxChecker* checker = &SystemSyntaxChecker();
};

struct RunState {
  explicit RunState(Console& console_in, const RunSystem& system_in = RunSystem(),
                    size_t max_line = kDefaultMaxLine)
      : console(console_in),
        system(system_in),
        source(console_in, *system_in.files, max_line),
        output(*system_in.files),
        writer(output, source.line_map) {}

  Console& console;
  RunSystem system;
  SourceState source;

  std::string output_open_path;  // the output as given
  /// The command file: a temporary file next to the output's target until
  /// the run stops, then moved into place.
  OutputFile output;
  OutputWriter writer;  // writes to `output`, recording in source.line_map
  FileId output_id;     // the file written, once in place

  /// How the output is checked: the interpreter, its library and the time
  /// limit (the program is filled in by the check).
  RexxCheckRequest check;

  /// The source files the run opened, each once, as opened, in the order
  /// first opened: the prerequisites of the dependency file. Filled once
  /// the source processor is done, whether or not it stopped early.
  std::vector<std::string> opened_files;
};

}  // namespace marloven

#endif  // MARLOVEN_DRIVER_RUN_STATE_H_
