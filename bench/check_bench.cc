// SPDX-License-Identifier: MIT
// check_bench INTERPRETER PROGRAM [LIBRARY]: has the tool's syntax check,
// and nothing else of a run, check PROGRAM once with Regina ("regina") or
// Open Object Rexx ("oorexx", with LIBRARY or librexx.so.4), so that
// bench/check_bench.sh can time it and measure its peak memory. Exits with
// 0 when the program is accepted, 250 when it is not, 2 on a usage error.
#include <cstdio>
#include <cstring>

#include "syntax_check/rexx_check.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: check_bench regina|oorexx PROGRAM [LIBRARY]\n");
    return 2;
  }
  marloven::RexxCheckRequest request;
  if (std::strcmp(argv[1], "oorexx") == 0) {
    request.interpreter = marloven::RexxInterpreter::kOoRexx;
  } else if (std::strcmp(argv[1], "regina") != 0) {
    std::fprintf(stderr, "check_bench: unknown interpreter %s\n", argv[1]);
    return 2;
  }
  request.program = argv[2];
  if (argc == 4) request.library = argv[3];
  const marloven::RexxCheckOutcome outcome = marloven::CheckRexxProgram(request);
  if (outcome.accepted) return 0;
  std::fprintf(stderr, "rc %ld%s%s\n%s", outcome.rc, outcome.start_error.empty() ? "" : ": ",
               outcome.start_error.c_str(), outcome.messages.c_str());
  return 250;
}
