// SPDX-License-Identifier: MIT
// Reading what a REXX interpreter prints for a rejected program.
//
// Each printed line is followed by "\n"; PATH is the program name exactly
// as the interpreter was given it. Regina prints:
//
//   Error 6 running "PATH", line 3: Unmatched "/*" or quote
//   Error 6.2: Unmatched single quote (')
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
// The detail text may itself hold a line feed when it quotes the offending
// token (e.g. `found "` LF `"`). When the program file does not exist,
// Regina prints nothing and the rc is -3; a directory is taken for an empty
// program and accepted.
//
// Open Object Rexx quotes the faulty clause first, names the path without
// quotes, puts two blanks after each colon and ends its texts with a full
// stop:
//
//        3 *-* say 'unterminated
//   Error 6 running PATH line 3:  Unmatched "/*" or quote.
//   Error 6.2:  Unmatched single quote (').
//
//   Error 3:  Failure during initialization.
//   Error 3.901:  Failure during initialization: Program "PATH" was not found.
//
// Both count lines from 1, and a CR LF counts as one line end. An error
// found only at the end of the program (14, a DO, SELECT or IF without its
// END) names the program's last line.
#ifndef MARLOVEN_SYNTAX_CHECK_REXX_ERROR_TEXT_H_
#define MARLOVEN_SYNTAX_CHECK_REXX_ERROR_TEXT_H_

#include <string>
#include <string_view>

namespace marloven {

/// An interpreter's error text, taken apart.
struct RexxErrorReport {
  /// The program line the error names, or 0 when it names none.
  long line = 0;
  /// The most precise error number given ("6.2", or "14" when there is no
  /// detail line); empty when the text holds no error line.
  std::string code;
  /// The text of the first error line, after its "Error N ...: " prefix.
  std::string text;
  /// The text of the detail line, after its "Error N.M: " prefix, up to
  /// the end of the messages (less the last line feed); may be empty.
  std::string detail;
};

bool operator==(const RexxErrorReport& a, const RexxErrorReport& b);

/// Takes apart `messages`, the text Regina or ooRexx printed for the
/// program it was given as `program` (in either form above). Parts not
/// found stay empty (the line 0). The program name is skipped as a whole
/// where it stands after "running", so that a name which itself looks like
/// a line report cannot be taken for one.
RexxErrorReport ReadRexxErrorText(std::string_view messages, std::string_view program);

}  // namespace marloven

#endif  // MARLOVEN_SYNTAX_CHECK_REXX_ERROR_TEXT_H_
