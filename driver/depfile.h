// SPDX-License-Identifier: MIT
// Make-style dependency files, written as GCC writes them for
// DEPENDENCIES_OUTPUT, so that make and ninja rebuild a command file when
// any source file it was built from changes.
#ifndef MARLOVEN_DRIVER_DEPFILE_H_
#define MARLOVEN_DRIVER_DEPFILE_H_

#include <string>
#include <string_view>
#include <vector>

namespace marloven {

struct RunState;

/// What a DEPENDENCIES_OUTPUT value asks for: "FILE" or "FILE TARGET".
struct DependencyOutput {
  std::string file;    // where the rule goes
  std::string target;  // written as given; empty: the output file is the target
};

/// Splits `value` at its first blank: the text before is the file, the
/// rest (when not empty) the target.
DependencyOutput ParseDependencyOutput(std::string_view value);

/// `name` quoted for make as GCC quotes it: "$" becomes "$$", "#" becomes
/// "\#", and a blank or tab gets a backslash, with the backslashes just
/// before it doubled. Other backslashes stay as they are.
std::string QuoteForMake(std::string_view name);

/// What in `name` make cannot read back from a rule: a backslash at its
/// end, which would join it to what follows (the next name, the next
/// line), or a line feed. Null when nothing.
const char* MakeCannotRead(std::string_view name);

/// The rule "TARGET: PREREQUISITES" followed by an empty rule "NAME:" for
/// every prerequisite after the first, as `gcc -MD -MP` writes it.
/// `target` is written as given; each prerequisite is quoted. Lines longer
/// than 72 columns are continued with " \" and a new line starting with a
/// blank.
std::string FormatDependencyRule(std::string_view target,
                                 const std::vector<std::string>& prerequisites);

/// True when `path` names the output or a source file the run read, which
/// a file the run writes beside them must never replace.
bool IsRunFile(const RunState& run, const std::string& path);

/// After a successful run, writes the rule for `value` (DEPENDENCIES_OUTPUT;
/// empty: nothing is written). The target is the output file as given on
/// the command line, quoted, unless `value` names one; the prerequisites
/// are the source files the run opened, in the order first opened. The
/// file is replaced whole or not at all. Returns 0, or kExitCannotOpen
/// after an error message when the file would replace the output or a
/// source file, when the rule cannot name a file (see MakeCannotRead), or
/// when the file cannot be written.
int WriteDependencyFile(RunState& run, std::string_view value);

}  // namespace marloven

#endif  // MARLOVEN_DRIVER_DEPFILE_H_
