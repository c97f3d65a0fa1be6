// SPDX-License-Identifier: MIT

#include "driver/usage.h"

#include "defines/version.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/exit_codes.h"

namespace marloven {
namespace {

constexpr const char* kRule = "[]--------------------------------------------------------------[]\n";

constexpr const char* kSyntaxHelp =
    "\n"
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
    "will completely remove a definition (#undef).\n";

constexpr const char* kOptionHelp =
    "\n"
    "VALID OPTIONS\n"
    "~~~~~~~~~~~~~\n"
    "    $LeaveComments     : Don't remove comments from source\n"
    "    $LeaveIndents      : Don't remove leading whitespace\n"
    "    $LeaveBlankLines   : Don't remove blank lines\n"
    "    $WarningOnSussText : Don't die on finding '!=' or '&&' etc\n"
    "\n"
    "\n"
    "Please see \"Marloven.INF\" for more information.\n";

// Frames `text` as a banner line as wide as the rule.
std::string BannerLine(const std::string& text) {
  std::string line = "| " + text;
  while (line.size() < 65) line += ' ';
  return line + "|\n";
}

}  // namespace

void PrintBanner(Console& console) {
  console.Out(kRule);
  console.Out(BannerLine("MARLOVEN.EXE: Version " + std::string(kProgramVersion) +
                         " - REXX source build tool"));
  console.Out(BannerLine("Free software; see the README and 'man marloven'."));
  console.Out(kRule);
  console.Out("\n");
}

void WaitForEnter(Console& console) {
  console.Err("-------------------------[ Press ENTER to continue ]-------------------------");
  console.Flush();
  for (;;) {
    int c = console.ReadChar();
    if (c < 0 || c == '\n') return;
  }
}

int ShowUsage(Console& console, const std::string& message) {
  console.Out("SYNTAX ERROR\n~~~~~~~~~~~~\n    ");
  console.Out(message);
  console.Out("\a\a\n");
  console.OutF(kSyntaxHelp, "MARLOVEN", "INCLUDE");
  WaitForEnter(console);
  console.Out(kOptionHelp);
  console.Flush();
  SleepMilliseconds(1000);
  return kExitUsage;
}

}  // namespace marloven
