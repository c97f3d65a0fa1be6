// SPDX-License-Identifier: MIT
// Syntax check of a generated REXX program by the embedded Regina
// interpreter: the program is tokenised in full, but none of its clauses is
// ever run.
//
// The text Regina prints for a rejected program (collected in
// RexxCheckOutcome::messages, each printed line followed by "\n") has one of
// these forms, where PATH is the program name exactly as passed in:
//
//   Error 6 running "PATH", line 3: Unmatched "/*" or quote
//   Error 6.2: Unmatched single quote (')
//
//   Error 10 running "PATH", line 3: Unexpected or unmatched END
//   Error 10.1: END has no corresponding DO or SELECT
//
//   Error 14 running "PATH", line 5: Incomplete DO/SELECT/IF
//
//   Error 64 running "PATH": [Syntax error while parsing]
//   Error 64.1: [Syntax error at line 3]
//
// That is: a first line `Error N running "PATH", line L: TEXT`, usually
// followed by a detail line `Error N.M: TEXT`. A few errors (64, a parse
// failure without a more precise number) have no ", line L" in the first
// line; their line number is in the detail line as "[Syntax error at line L]".
// An error that is found only at the end of the program (14, a DO, SELECT or
// IF without its END) names the program's last line. The detail text may
// itself hold a line feed when it quotes the offending token (e.g.
// `found "` LF `"` for a clause ending where a symbol was expected). Lines
// count from 1 and CR LF counts as one line end. When the program file does
// not exist, Regina prints nothing and the rc is -3; a directory is taken
// for an empty program and accepted.
#ifndef MARLOVEN_PLATFORM_REXX_CHECK_H_
#define MARLOVEN_PLATFORM_REXX_CHECK_H_

#include <string>

namespace marloven {

/// What the interpreter made of a program.
struct RexxCheckOutcome {
  /// The whole program was tokenised; no clause of it ran.
  bool accepted = false;
  /// When not accepted: RexxStart's own result (with Regina the negated REXX
  /// error number, e.g. -6 for an unmatched quote), or kRexxCrashRc when the
  /// interpreter crashed or the check could not be carried out.
  long rc = 0;
  /// Everything the interpreter tried to print (its error text), each line
  /// followed by "\n". When the check itself could not be carried out (see
  /// kRexxCrashRc), a line saying why is appended.
  std::string messages;
  /// Non-zero: the interpreter died on this signal.
  int crash_signal = 0;
};

/// Failure code used as `rc` when the interpreter crashed, ended without
/// reporting a result, or could not be started: no REXX error number can be
/// it.
constexpr long kRexxCrashRc = -1000;

/// Fault to inject into a check, to test the handling of interpreter crashes.
enum class RexxCheckFault {
  /// No fault.
  kNone,
  /// The process that hosts the interpreter dies on SIGSEGV before the
  /// interpreter is called.
  kCrashInterpreter,
};

/// Has the REXX interpreter tokenise the program in `absolute_path` without
/// running any clause of it.
///
/// The interpreter runs in a forked child process, so that a crash in it
/// cannot take the caller down, and its standard streams are /dev/null:
/// nothing reaches the caller's console. The child stops the moment the
/// interpreter has tokenised the whole program, before the first clause
/// would run, so the program can neither print, nor write files, nor run
/// commands. Call it while the process has a single thread (a fork copies
/// only the calling thread). Throws std::bad_alloc when a memory request
/// failed, here or in the child.
RexxCheckOutcome TokeniseRexxProgram(const std::string& absolute_path,
                                     RexxCheckFault fault = RexxCheckFault::kNone);

/// The syntax check as a run sees it, behind an interface so that a test
/// can stand in for the interpreter.
class SyntaxChecker {
 public:
  virtual ~SyntaxChecker() = default;
  /// What the interpreter makes of the program in `absolute_path`.
  virtual RexxCheckOutcome Check(const std::string& absolute_path) = 0;
};

/// TokeniseRexxProgram without a fault.
SyntaxChecker& ReginaSyntaxChecker();

}  // namespace marloven

#endif  // MARLOVEN_PLATFORM_REXX_CHECK_H_
