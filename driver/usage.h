// SPDX-License-Identifier: MIT
// The banner and the usage screen.
#ifndef MARLOVEN_DRIVER_USAGE_H_
#define MARLOVEN_DRIVER_USAGE_H_

#include <string>

namespace marloven {

class Console;

/// Writes the five-line banner to standard output.
void PrintBanner(Console& console);

/// Shows the usage screen with `message`, waits for ENTER between its two
/// halves, pauses a second, and returns the usage exit code.
int ShowUsage(Console& console, const std::string& message);

/// Prompts on standard error and reads standard input up to a line feed or
/// its end.
void WaitForEnter(Console& console);

}  // namespace marloven

#endif  // MARLOVEN_DRIVER_USAGE_H_
