// SPDX-License-Identifier: MIT
// Tokenise-only check of a REXX program with the Regina interpreter, run in
// the check's forked child.
//
// Regina ignores the "//T" (tokenise only) option and would run the program,
// and running a user's program during a build is not acceptable. Regina calls
// the RXINI system exit once the whole program has been tokenised and just
// before its first clause would run, so that exit is where the check ends:
// it reports "accepted" to the parent and ends the child process on the
// spot. Halting the program from there (RexxSetHalt) would also stop it
// before its first clause, but leaves the decision to the interpreter;
// ending the process leaves no clause any way to run.
//
// Regina reads the program by its name, and names it so in its messages.
// Given a descriptor of the program's text, the child has that name lead
// to the descriptor instead: the stand-ins below for the C library's calls
// through which Regina finds and opens a program are what its calls bind
// to (the tool exports them), and turn the program's own name, in the
// child only, into the kernel's link to the descriptor. Every other name,
// and every call outside the child, goes on as it is.
#define INCL_RXSYSEXIT
#include <rexxsaa.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "syntax_check/program_on_descriptor.h"
#include "syntax_check/rexx_check_child.h"

namespace marloven {
namespace {

constexpr char kExitName[] = "MARLOVEN_TOKENISE";

// Regina's exit handler gets no user pointer, so the writer it reports to
// is kept here; only ever set in the child.
CheckReportWriter* g_report = nullptr;

extern "C" LONG APIENTRY MarlovenTokeniseExit(LONG function, LONG subfunction, PEXIT parameters) {
  if (function == RXINI) {
    // The whole program has been tokenised and no clause has run yet.
    g_report->Accepted();
    _exit(kCheckChildReported);
  }
  if (function == RXSIO) {
    switch (subfunction) {
      case RXSIOSAY:
      case RXSIOTRC: {
        // Both parameter blocks are a single RXSTRING.
        const RXSTRING& text = reinterpret_cast<RXSIOSAY_PARM*>(parameters)->rxsio_string;
        std::string line(text.strptr ? text.strptr : "", text.strptr ? text.strlength : 0);
        line += '\n';
        g_report->Message(line);
        return RXEXIT_HANDLED;
      }
      case RXSIOTRD:
      case RXSIODTR: {
        // Reads get an empty line at once: nothing may wait for a keyboard.
        RXSTRING& answer = reinterpret_cast<RXSIOTRD_PARM*>(parameters)->rxsiotrd_retc;
        answer.strlength = 0;
        return RXEXIT_HANDLED;
      }
      default:
        break;
    }
  }
  return RXEXIT_NOT_HANDLED;
}

}  // namespace

void RunReginaCheck(const char* program, int program_fd, CheckReportWriter& report) {
  g_report = &report;
  if (program_fd >= 0) {
    ReadProgramFrom(program, program_fd);
  }
  if (RexxRegisterExitExe(kExitName, MarlovenTokeniseExit, nullptr) != RXEXIT_OK) {
    _exit(kCheckChildFailed);
  }
  char exit_name[sizeof kExitName];
  std::memcpy(exit_name, kExitName, sizeof kExitName);
  RXSYSEXIT exits[] = {
      {exit_name, RXINI},
      {exit_name, RXSIO},
      {nullptr, RXENDLST},
  };

  char tokenise_only[] = "//T";
  RXSTRING argument;
  MAKERXSTRING(argument, tokenise_only, 3);
  char result_buffer[RXAUTOBUFLEN];
  RXSTRING result;
  MAKERXSTRING(result, result_buffer, sizeof result_buffer);
  SHORT return_code = 0;

  APIRET started = RexxStart(1, &argument, program, nullptr, "CMD", RXCOMMAND, exits,
                             &return_code, &result);
  // Only reached when the RXINI exit was not: the program was rejected.
  // APIRET is unsigned; Regina's error results are negative numbers in it.
  report.Result(static_cast<int64_t>(static_cast<LONG>(started)));
  _exit(kCheckChildReported);
}

}  // namespace marloven

extern "C" {

FILE* fopen(const char* path, const char* mode) {
  static auto* real = marloven::Next<FILE*(const char*, const char*)>("fopen");
  return real(marloven::Redirected(path), mode);
}

int access(const char* path, int mode) { return marloven::AccessRedirected(path, mode); }

char* realpath(const char* path, char* resolved) {
  return marloven::RealPathKeepingTheProgram(path, resolved);
}

}  // extern "C"
