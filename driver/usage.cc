// SPDX-License-Identifier: MIT

#include "driver/usage.h"

#include "defines/version.h"
#include "platform/console.h"
#include "platform/exit_codes.h"
#include "platform/terminal.h"

namespace marloven {
namespace {

// Builds the banner, usage, help and version texts from fixed strings and writes them through a
// Console. The usage screen and the help text share the syntax and option blocks, so an edit to
// either block changes both. The usage path also takes a Terminal: it flushes before it waits or
// sleeps, and does neither when no one can answer. It hands the exit code back to its caller and
// does not end the process.
constexpr const char* kRule = "[]--------------------------------------------------------------[]\n";

// This is a format string: its two "%s" take the names of the search path variables, so it goes
// through OutF with exactly two strings. A literal percent sign added here would have to be
// written "%%".
constexpr const char* kSyntaxHelp =
    "CORRECT SYNTAX\n"
    "~~~~~~~~~~~~~~\n"
    "    MARLOVEN[.EXE] InputFile OutputFile.CMD [Option1] ...\n"
    "\n"
    "If a line is blank, a complete comment line or begins with the character\n"
    "';' then it is dropped from the output.  You may also use \";;\" to indicate\n"
    "that the rest of the line is to be ignored.\n"
    "\n"
    "#include can be used to include other files, the \"%s\" and \"%s\"\n"
    "paths will be searched for both the included files and the \"InFileName\".\n"
    "\n"
    "#define may be used to define text strings which will be replaced, if a\n"
    "current definition exists it will be replaced.  A #define with no contents\n"
    "will completely remove a definition (#undef).\n"
    "\n"
    "#ifdef, #ifndef, #if, #elif, #elifdef, #elifndef, #else and #endif choose\n"
    "the lines that are built; #error stops the build, #warning reports.\n"
    "-DNAME[=VALUE] anywhere before a \"--\" defines NAME (as 1 without a\n"
    "VALUE) as a #define before the first line of the \"InFileName\" would.\n";

// The leading line feed also ends the prompt's line when the usage screen goes on without an
// ENTER, since the prompt has no line feed of its own.
constexpr const char* kOptionHelp =
    "\n"
    "VALID OPTIONS\n"
    "~~~~~~~~~~~~~\n"
    "    $LeaveComments     : Don't remove comments from source\n"
    "    $LeaveIndents      : Don't remove leading whitespace\n"
    "    $LeaveBlankLines   : Don't remove blank lines\n"
    "    $WarningOnSussText : Don't die on finding '!=' or '&&' etc\n";

constexpr const char* kInfoPointer =
    "\n"
    "\n"
    "Please see \"Marloven.INF\" for more information.\n";

constexpr const char* kMoreHelp =
    "\n"
    "OTHER FORMS\n"
    "~~~~~~~~~~~\n"
    "    MARLOVEN --trace LineMapFile : copies an interpreter's error report from\n"
    "                                   standard input, adding the source file and\n"
    "                                   line of each output line it names\n"
    "    MARLOVEN --help              : shows this text\n"
    "    MARLOVEN --version           : shows the name and version\n"
    "\n"
    "ENVIRONMENT\n"
    "~~~~~~~~~~~\n"
    "    MARLOVEN, INCLUDE      : directories searched for source files\n"
    "    SOURCE_DATE_EPOCH      : the run's time, in seconds since 1970\n"
    "    DEPENDENCIES_OUTPUT    : file to write a make rule of the sources to\n"
    "    MARLOVEN_DIAGNOSTICS   : \"gnu\" adds a FILE:LINE: line to each error\n"
    "    MARLOVEN_LINE_MAP      : file to write the source of each output line to\n"
    "    MARLOVEN_REXX          : the interpreter of the check, \"regina\" or \"oorexx\"\n"
    "    MARLOVEN_CHECK_TIMEOUT : seconds the check may take (0: no limit)\n"
    "\n"
    "See 'man marloven' for more information.\n";

// Frames `text` as a banner line as wide as the rule.
std::string BannerLine(const std::string& text) {
  // Pads to 65 characters, then the closing bar makes 66. A text of 49 characters gives 51 with
  // the left bar and gets 14 spaces. Text over 63 characters is not cut, so it pushes the right
  // bar out of line.
  std::string line = "| " + text;
  while (line.size() < 65) line += ' ';
  return line + "|\n";
}

}  // namespace

void PrintBanner(Console& console) {
  console.Out(kRule);
  // The fixed words take 47 of the 63 characters that fit, which leaves 16 for the version.
  console.Out(BannerLine("MARLOVEN.EXE: Version " + std::string(kProgramVersion) +
                         " - REXX source build tool"));
  console.Out(BannerLine("Free software; see the README and 'man marloven'."));
  console.Out(kRule);
  console.Out("\n");
}

void WaitForEnter(Console& console, Terminal& terminal) {
  // Standard error keeps the prompt out of help text redirected from standard output.
  console.Err("-------------------------[ Press ENTER to continue ]-------------------------");
  // The prompt ends without a line feed, so it is flushed before the read can block.
  console.Flush();
  // Under make, in a pipe or with a file as input no one sees the prompt:
  // it is shown all the same, and the run goes on at once.
  if (terminal.CanAnswer()) terminal.WaitForEnter();
}

int ShowUsage(Console& console, Terminal& terminal, const std::string& message) {
  console.Out("SYNTAX ERROR\n~~~~~~~~~~~~\n    ");
  console.Out(message);
  // Rings the bell twice, then ends the message's line and leaves a blank one.
  console.Out("\a\a\n\n");
  console.OutF(kSyntaxHelp, "MARLOVEN", "INCLUDE");
  WaitForEnter(console, terminal);
  console.Out(kOptionHelp);
  console.Out(kInfoPointer);
  // Flushed first so that the second half is on screen during the pause.
  console.Flush();
  if (terminal.CanAnswer()) terminal.Sleep(1000);
  return kExitUsage;
}

// Without a Terminal parameter this cannot wait for a key, so it prints straight through.
void PrintHelp(Console& console) {
  console.OutF(kSyntaxHelp, "MARLOVEN", "INCLUDE");
  console.Out(kOptionHelp);
  console.Out(kMoreHelp);
}

void PrintVersion(Console& console) {
  console.Out("marloven " + std::string(kProgramVersion) + "\n");
}

}  // namespace marloven
