// SPDX-License-Identifier: MIT
// Syntax checkers that stand in for the interpreter in whole runs.
#ifndef MARLOVEN_TESTS_SUPPORT_STAND_IN_CHECKERS_H_
#define MARLOVEN_TESTS_SUPPORT_STAND_IN_CHECKERS_H_

#include <string>
#include <utility>

#include "syntax_check/rexx_check.h"
#include "syntax_check/rexx_error_text.h"

namespace marloven {

#ifdef MARLOVEN_TEST_CRASH_LIBRARY
/// `request` with an interpreter whose process crashes as the check starts.
inline RexxCheckRequest CrashingRequest(RexxCheckRequest request) {
  request.interpreter = RexxInterpreter::kOoRexx;
  request.library = MARLOVEN_TEST_CRASH_LIBRARY;
  return request;
}
#endif

#ifdef MARLOVEN_TEST_HANG_LIBRARY
/// `request` with an interpreter whose process waits for ever.
inline RexxCheckRequest HangingRequest(RexxCheckRequest request) {
  request.interpreter = RexxInterpreter::kOoRexx;
  request.library = MARLOVEN_TEST_HANG_LIBRARY;
  return request;
}
#endif

/// Accepts every program without starting the interpreter, for runs whose
/// output the interpreter would refuse or that are about the tool alone.
class AcceptingChecker : public SyntaxChecker {
 public:
  RexxCheckOutcome Check(const RexxCheckRequest&) override {
    RexxCheckOutcome outcome;
    outcome.accepted = true;
    return outcome;
  }
};

/// Refuses every program as the interpreter would, with a given result
/// and text, without starting it.
class RefusingChecker : public SyntaxChecker {
 public:
  RefusingChecker(long rc, std::string messages, long line) {
    outcome_.rc = rc;
    outcome_.messages = std::move(messages);
    outcome_.report = ReadRexxErrorText(outcome_.messages, "");
    outcome_.report.line = line;
  }
  RexxCheckOutcome Check(const RexxCheckRequest&) override { return outcome_; }

 private:
  RexxCheckOutcome outcome_;
};

#ifdef MARLOVEN_TEST_CRASH_LIBRARY
/// The real check, with the process hosting the interpreter crashing: its
/// library is tests/support/misbehaving_interpreter.c's crashing one.
class CrashingChecker : public SyntaxChecker {
 public:
  RexxCheckOutcome Check(const RexxCheckRequest& request) override {
    ran_ = true;
    return CheckRexxProgram(CrashingRequest(request));
  }
  bool ran() const { return ran_; }

 private:
  bool ran_ = false;
};
#endif

}  // namespace marloven

#endif  // MARLOVEN_TESTS_SUPPORT_STAND_IN_CHECKERS_H_
