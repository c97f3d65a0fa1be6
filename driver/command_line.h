// SPDX-License-Identifier: MIT
// What a run is asked to do: its command line and the environment
// variables it reads, turned into the settings of the run.
#ifndef MARLOVEN_DRIVER_COMMAND_LINE_H_
#define MARLOVEN_DRIVER_COMMAND_LINE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "source/source_state.h"

namespace marloven {

struct RunState;
class Terminal;

/// The environment variables a run reads.
struct RunEnvironment {
  std::string marloven;              // MARLOVEN
  std::string include;               // INCLUDE
  std::string source_date_epoch;     // SOURCE_DATE_EPOCH; empty counts as unset
  std::string dependencies_output;   // DEPENDENCIES_OUTPUT; empty counts as unset
  std::string diagnostics;           // MARLOVEN_DIAGNOSTICS: empty or "gnu"
  std::string line_map;              // MARLOVEN_LINE_MAP; empty counts as unset
  std::string rexx;                  // MARLOVEN_REXX: the checking interpreter
  std::string check_timeout;         // MARLOVEN_CHECK_TIMEOUT, seconds
};

/// The environment of this process.
RunEnvironment ReadRunEnvironment();

/// Reads the command line of a build (two file names, then options, with
/// -DNAME[=VALUE] definitions anywhere before a "--") and the environment
/// into `run` (its options, definitions, message form, stamps' time,
/// interpreter, time limit and search paths); `*files` becomes the two file
/// names. `*start_time` becomes SOURCE_DATE_EPOCH where it is set. Returns
/// 0, or the exit code after the usage screen or the message of a bad
/// setting.
int ReadSettings(RunState& run, const std::vector<std::string>& args, const RunEnvironment& env,
                 Terminal& terminal, int64_t* start_time, std::vector<std::string>* files);

/// Reads the definition `argument` ("-DNAME" or "-DNAME=VALUE"; NAME as
/// #define reads it, quoted or not). -DNAME alone defines NAME as "1".
/// Returns false for a name that #define would refuse, or a value that no
/// #define line can hold (a line end).
bool ParseDefinitionArgument(const std::string& argument, CommandLineDefinition* definition);

/// The usage screen for `message`; in the editor form the message follows
/// on standard error. Returns the usage exit code.
int Usage(RunState& run, Terminal& terminal, const std::string& message);

}  // namespace marloven

#endif  // MARLOVEN_DRIVER_COMMAND_LINE_H_
