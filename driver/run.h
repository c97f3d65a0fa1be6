// SPDX-License-Identifier: MIT
// A whole run of the tool, from the command line to the exit code.
#ifndef MARLOVEN_DRIVER_RUN_H_
#define MARLOVEN_DRIVER_RUN_H_

#include <string>
#include <vector>

#include "driver/command_line.h"

namespace marloven {

struct RunState;
class Terminal;

/// Runs the tool on `args` (the arguments after the program name) and
/// returns the exit code. All console text goes through run.console, and
/// every file and the interpreter are reached through run.system; the
/// usage screen waits and pauses only for a person at `terminal`.
int RunMarloven(RunState& run, const std::vector<std::string>& args, const RunEnvironment& env,
                Terminal& terminal);

/// The same with no person at a terminal: the usage screen never waits.
int RunMarloven(RunState& run, const std::vector<std::string>& args, const RunEnvironment& env);

}  // namespace marloven

#endif  // MARLOVEN_DRIVER_RUN_H_
