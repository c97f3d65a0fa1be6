// SPDX-License-Identifier: MIT
// A console for in-process runs: it keeps what a run writes and serves
// what it reads from strings.
#ifndef MARLOVEN_TESTS_SUPPORT_STRING_CONSOLE_H_
#define MARLOVEN_TESTS_SUPPORT_STRING_CONSOLE_H_

#include <string>
#include <string_view>
#include <utility>

#include "platform/console.h"

namespace marloven {

/// Collects output in strings and serves input from a string.
class StringConsole : public Console {
 public:
  explicit StringConsole(std::string input = "") : input_(std::move(input)) {}
  void Out(std::string_view text) override {
    if (!out_fails_) out_.append(text);
  }
  void Err(std::string_view text) override { err_.append(text); }
  int ReadChar() override {
    if (input_pos_ >= input_.size()) return -1;
    return static_cast<unsigned char>(input_[input_pos_++]);
  }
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

#endif  // MARLOVEN_TESTS_SUPPORT_STRING_CONSOLE_H_
