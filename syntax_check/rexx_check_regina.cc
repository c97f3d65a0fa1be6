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
#define INCL_RXSYSEXIT
#include <rexxsaa.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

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

// Whether `text` holds no clause but null ones: only blanks, line ends,
// semicolons and comments, each comment closed. Regina accepts such a
// program from a file, but crashes on it in store.
bool HoldsNoClause(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const char ch = text[i];
    if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\v' || ch == '\f' ||
        ch == ';') {
      ++i;
    } else if (text.compare(i, 2, "--") == 0) {
      const size_t end = text.find('\n', i);
      i = end == std::string_view::npos ? text.size() : end;
    } else if (text.compare(i, 2, "/*") == 0) {
      size_t depth = 0;
      do {
        if (text.compare(i, 2, "/*") == 0) {
          ++depth;
          i += 2;
        } else if (text.compare(i, 2, "*/") == 0) {
          --depth;
          i += 2;
        } else {
          ++i;
        }
        if (depth > 0 && i >= text.size()) return false;
      } while (depth > 0);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

void RunReginaCheck(const char* program, const std::string* text, CheckReportWriter& report) {
  g_report = &report;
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

  if (text == nullptr) {
    APIRET started =
        RexxStart(1, &argument, program, nullptr, "CMD", RXCOMMAND, exits, &return_code, &result);
    // Only reached when the RXINI exit was not: the program was rejected.
    // APIRET is unsigned; Regina's error results are negative numbers in it.
    report.Result(static_cast<int64_t>(static_cast<LONG>(started)));
    _exit(kCheckChildReported);
  }
  // In store, the first string is the program's text and the second, its
  // tokenised image, empty: Regina tokenises the text and, told "//T" so,
  // returns without running a clause (the RXINI exit stays as a guard).
  // Its error text then goes to its standard error, not to the exits: a
  // file in memory collects it.
  if (HoldsNoClause(*text)) {
    report.Accepted();
    _exit(kCheckChildReported);
  }
  RXSTRING instore[2];
  MAKERXSTRING(instore[0], const_cast<char*>(text->data()), text->size());
  MAKERXSTRING(instore[1], nullptr, 0);
  const int messages_fd = memfd_create("marloven-check-messages", MFD_CLOEXEC);
  if (messages_fd >= 0 && dup2(messages_fd, 2) < 0) _exit(kCheckChildFailed);
  APIRET started =
      RexxStart(1, &argument, program, instore, "CMD", RXCOMMAND, exits, &return_code, &result);
  std::fflush(stderr);
  if (messages_fd >= 0) {
    std::string messages;
    char buffer[4096];
    off_t offset = 0;
    for (ssize_t n; (n = pread(messages_fd, buffer, sizeof buffer, offset)) > 0; offset += n) {
      messages.append(buffer, static_cast<size_t>(n));
    }
    if (!messages.empty()) report.Message(messages);
  }
  if (started == 0) {
    report.Accepted();
  } else {
    report.Result(static_cast<int64_t>(static_cast<LONG>(started)));
  }
  _exit(kCheckChildReported);
}

}  // namespace marloven
