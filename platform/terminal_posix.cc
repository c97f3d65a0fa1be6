// SPDX-License-Identifier: MIT
#include <unistd.h>

#include <cstdio>

#include "platform/clock.h"
#include "platform/terminal.h"

namespace marloven {

// Tests both streams with isatty, reads input through stdio, and hands pauses to
// SleepMilliseconds.
bool StdTerminal::CanAnswer() { return isatty(STDIN_FILENO) == 1 && isatty(STDERR_FILENO) == 1; }

void StdTerminal::WaitForEnter() {
  for (;;) {
    int c = std::getchar();
    // Without the EOF test, input that has ended would loop forever.
    if (c == EOF || c == '\n') return;
  }
}

void StdTerminal::Sleep(int milliseconds) { SleepMilliseconds(milliseconds); }

}  // namespace marloven
