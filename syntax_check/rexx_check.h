// SPDX-License-Identifier: MIT
// Syntax check of a generated REXX program by a REXX interpreter, Regina
// (linked in) or Open Object Rexx (its library loaded in a process of its
// own): the program is tokenised in full, but none of its clauses is ever
// run. What the interpreters print for a rejected program, and how it is
// read, is described in syntax_check/rexx_error_text.h.
#ifndef MARLOVEN_SYNTAX_CHECK_REXX_CHECK_H_
#define MARLOVEN_SYNTAX_CHECK_REXX_CHECK_H_

#include <string>

#include "syntax_check/rexx_error_text.h"

namespace marloven {

/// The interpreters that can check a program.
enum class RexxInterpreter {
  /// Regina, through its SAA API (the library the tool is linked with).
  kRegina,
  /// Open Object Rexx, through its classic API library (librexx.so.4),
  /// loaded at run time by a helper program.
  kOoRexx,
};

/// The library an ooRexx check loads when none is named: found by the
/// dynamic loader's usual search.
inline constexpr char kOoRexxLibrary[] = "librexx.so.4";

/// What to check, and how.
struct RexxCheckRequest {
  RexxInterpreter interpreter = RexxInterpreter::kRegina;
  /// ooRexx only: the library to load, as dlopen takes it (a name without
  /// "/" is searched for).
  std::string library = kOoRexxLibrary;
  /// The program file, as the caller names it (absolute, or relative to
  /// the current folder).
  std::string program;
  /// When not -1: a descriptor open for reading on the program's text,
  /// which the interpreter reads from its start in place of the file
  /// `program` names, while its messages still name `program`. The text
  /// checked is then the one the caller holds open, whatever file the name
  /// leads to meanwhile (or whether one stands there yet).
  int program_descriptor = -1;
  /// Seconds the check may take; 0 means no limit.
  int timeout_seconds = 0;
};

/// What the interpreter made of a program.
struct RexxCheckOutcome {
  /// The whole program was tokenised; no clause of it ran.
  bool accepted = false;
  /// When not accepted: the interpreter's result (the negated REXX error
  /// number for both interpreters, e.g. -6 for an unmatched quote), or
  /// kRexxCrashRc when the interpreter crashed or the check could not be
  /// carried out.
  long rc = 0;
  /// Everything the interpreter tried to print (its error text), each line
  /// followed by "\n". When the check itself could not be carried out (see
  /// kRexxCrashRc), a line saying why is appended.
  std::string messages;
  /// `messages` as read: the line of the program it names, and its texts.
  RexxErrorReport report;
  /// Non-zero: the interpreter died on this signal.
  int crash_signal = 0;
  /// The check did not end within its time limit; its process was killed.
  bool timed_out = false;
  /// Not empty: the interpreter could not be started at all (its library
  /// cannot be loaded, say); says why, without a line end.
  std::string start_error;
};

/// Failure code used as `rc` when the interpreter crashed, ended without
/// reporting a result, or could not be started: no REXX error number can be
/// it.
constexpr long kRexxCrashRc = -1000;

/// Has the chosen interpreter tokenise `request.program` without running
/// any clause of it.
///
/// The interpreter runs in a forked child process, so that a crash in it
/// cannot take the caller down, and its standard streams are /dev/null:
/// nothing reaches the caller's console. The child dies with the caller
/// (even by SIGKILL), and is killed when the time limit passes. A program
/// named relative to a current folder whose name is too long to be known
/// is still checked: the child changes into the program's folder first.
/// Call it while the process has a single thread (a fork copies only the
/// calling thread).
RexxCheckOutcome CheckRexxProgram(const RexxCheckRequest& request);

/// The syntax check as a run sees it, behind an interface so that a test
/// can stand in for the interpreter.
class SyntaxChecker {
 public:
  virtual ~SyntaxChecker() = default;
  /// What the interpreter makes of the program `request` names.
  virtual RexxCheckOutcome Check(const RexxCheckRequest& request) = 0;
};

/// CheckRexxProgram.
SyntaxChecker& SystemSyntaxChecker();

}  // namespace marloven

#endif  // MARLOVEN_SYNTAX_CHECK_REXX_CHECK_H_
