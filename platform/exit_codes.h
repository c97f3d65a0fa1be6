// SPDX-License-Identifier: MIT
// Exit codes of a marloven run.
#ifndef MARLOVEN_PLATFORM_EXIT_CODES_H_
#define MARLOVEN_PLATFORM_EXIT_CODES_H_

namespace marloven {

/// The process exit codes. POSIX keeps only the low eight bits of an exit
/// status, so the two historical codes above 255 are mapped here.
enum ExitCode : int {
  kExitOk = 0,                 // output written, closed and accepted
  kExitSussText = 45,          // "&&" or "!=" found (557 historically)
  kExitWriteError = 245,       // write error on the output, or close failed
  kExitReadError = 246,        // read error on a source file
  kExitBadDefine = 247,        // badly formed #define
  kExitUnknownDirective = 248, // unknown directive
  kExitNoMemory = 249,         // memory request failed
  kExitCheckFailed = 250,      // the REXX interpreter rejected the output (761)
  kExitUserError = 251,        // an #error line in a section that is read
  kExitSectionError = 252,     // unbalanced #if… sections or an unreadable condition
  kExitIncludeNesting = 253,   // include cycle, or includes nested too deep
  kExitCannotOpen = 254,       // output or a source file cannot be opened
  kExitUsage = 255,            // bad command line or environment
};

}  // namespace marloven

#endif  // MARLOVEN_PLATFORM_EXIT_CODES_H_
