// SPDX-License-Identifier: MIT
// The three standard streams, behind an interface so that runs can be
// captured in-process.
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

/// Collects output in strings and serves input from a string (for tests).
class StringConsole : public Console {
 public:
  explicit StringConsole(std::string input = "") : input_(std::move(input)) {}
  void Out(std::string_view text) override {
    if (!out_fails_) out_.append(text);
  }
  void Err(std::string_view text) override { err_.append(text); }
  int ReadChar() override;
  bool OutFailed() const override { return out_fails_; }
  int InError() const override { return in_error_; }

  /// Makes standard input fail with `error` once its text is read.
  void FailIn(int error) { in_error_ = error; }

  /// Makes every later write to standard output fail (and be dropped).
  void FailOut() { out_fails_ = true; }

  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

 private:
  std::string input_;
  size_t input_pos_ = 0;
  std::string out_;
  std::string err_;
  bool out_fails_ = false;
  int in_error_ = 0;
};

}  // namespace marloven

#endif  // MARLOVEN_PLATFORM_CONSOLE_H_
