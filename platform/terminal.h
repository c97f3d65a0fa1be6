// SPDX-License-Identifier: MIT
// The person at the keyboard, as far as the usage screen pauses for them:
// whether one can answer a prompt, the wait for ENTER and the pause. Behind
// an interface so that a test neither blocks on its input nor sleeps.
#ifndef MARLOVEN_PLATFORM_TERMINAL_H_
#define MARLOVEN_PLATFORM_TERMINAL_H_

namespace marloven {

class Terminal {
 public:
  virtual ~Terminal() = default;
  /// True when a person can see a prompt and answer it: standard input and
  /// standard error are both terminals.
  virtual bool CanAnswer() = 0;
  /// Reads standard input up to a line feed or its end.
  virtual void WaitForEnter() = 0;
  /// Pauses the calling thread.
  virtual void Sleep(int milliseconds) = 0;
};

/// The process's own standard input and standard error.
class StdTerminal : public Terminal {
 public:
  bool CanAnswer() override;
  void WaitForEnter() override;
  void Sleep(int milliseconds) override;
};

/// No one at a keyboard: never answers, and neither waits nor sleeps (runs
/// made inside another program, tests and fuzzing).
class NoTerminal : public Terminal {
 public:
  bool CanAnswer() override { return false; }
  void WaitForEnter() override {}
  void Sleep(int) override {}
};

}  // namespace marloven

#endif  // MARLOVEN_PLATFORM_TERMINAL_H_
