// SPDX-License-Identifier: MIT
// The three standard streams, behind an interface so that runs can be
// captured in-process (tests/support/string_console.h).
#ifndef MARLOVEN_PLATFORM_CONSOLE_H_
#define MARLOVEN_PLATFORM_CONSOLE_H_

#include <string>
#include <string_view>

namespace marloven {

/// Where a run's console text goes and where its keyboard input comes from.
class Console {
 public:
  virtual ~Console() = default;
  /// Writes to standard output.
  virtual void Out(std::string_view text) = 0;
  /// Writes to standard error.
  virtual void Err(std::string_view text) = 0;
  /// Flushes standard output, then standard error.
  virtual void Flush() {}
  /// Reads one character of standard input; returns -1 at its end.
  virtual int ReadChar() = 0;
  /// True once a write to standard output has failed (a full disk, a pipe
  /// that no one reads any more).
  virtual bool OutFailed() const { return false; }
  /// The error number of a read of standard input that failed (a folder
  /// given as standard input, say), or 0; ReadChar then returned -1.
  virtual int InError() const { return 0; }

  /// printf-style forms of Out and Err.
  void OutF(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void ErrF(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

/// `format` filled in as printf does, as a string.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// The process's own stdin, stdout and stderr.
class StdConsole : public Console {
 public:
  void Out(std::string_view text) override;
  void Err(std::string_view text) override;
  void Flush() override;
  int ReadChar() override;
  bool OutFailed() const override;
  int InError() const override { return in_error_; }

 private:
  int in_error_ = 0;
};

}  // namespace marloven

#endif  // MARLOVEN_PLATFORM_CONSOLE_H_
