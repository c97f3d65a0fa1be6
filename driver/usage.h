// SPDX-License-Identifier: MIT
// The banner and the usage screen.
#ifndef MARLOVEN_DRIVER_USAGE_H_
#define MARLOVEN_DRIVER_USAGE_H_

#include <string>

namespace marloven {

class Console;
class Terminal;

/// Writes the five-line banner to standard output.
void PrintBanner(Console& console);

/// Shows the usage screen with `message` and returns the usage exit code.
/// When someone at `terminal` can answer, it waits for ENTER between the
/// screen's two halves and pauses a second at its end.
int ShowUsage(Console& console, Terminal& terminal, const std::string& message);

/// Prompts on standard error; then, when someone at `terminal` can answer,
/// reads standard input up to a line feed or its end.
void WaitForEnter(Console& console, Terminal& terminal);

/// Writes the help text of `--help` to standard output: the usage screen
/// without its error, its prompt and its pause, then the other forms of
/// the command and the environment variables.
void PrintHelp(Console& console);

/// Writes the line of `--version`, "marloven VERSION", to standard output.
void PrintVersion(Console& console);

}  // namespace marloven

#endif  // MARLOVEN_DRIVER_USAGE_H_
