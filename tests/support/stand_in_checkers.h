// SPDX-License-Identifier: MIT
// Syntax checkers that stand in for the interpreter in whole runs.
#ifndef MARLOVEN_TESTS_SUPPORT_STAND_IN_CHECKERS_H_
#define MARLOVEN_TESTS_SUPPORT_STAND_IN_CHECKERS_H_

#include <string>

#include "platform/rexx_check.h"

namespace marloven {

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

/// The real check, with the process hosting the interpreter crashing.
class CrashingChecker : public SyntaxChecker {
 public:
  RexxCheckOutcome Check(const RexxCheckRequest& request) override {
    ran_ = true;
    return CheckRexxProgram(request, RexxCheckFault::kCrashInterpreter);
  }
  bool ran() const { return ran_; }

 private:
  bool ran_ = false;
};

}  // namespace marloven

#endif  // MARLOVEN_TESTS_SUPPORT_STAND_IN_CHECKERS_H_
