// SPDX-License-Identifier: MIT

#include "platform/console.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace marloven {
namespace {

// Formats printf-style arguments into strings and moves text and characters through the C standard
// streams. OutF and ErrF share one formatter with FormatText, then pass the finished string to the
// virtual Out and Err.
std::string FormatV(const char* format, va_list args) {
  char small[512];
  va_list copy;
  // The first pass uses up the copy, so `args` is still fresh for a second one.
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return std::string();
  // `n` leaves out the terminator: 511 characters fit here, 512 need the second pass.
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, n);
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(big.data(), big.size(), format, args);
  big.resize(static_cast<size_t>(n));
  return big;
}

}  // namespace

std::string FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatV(format, args);
  va_end(args);
  return text;
}

void Console::OutF(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatV(format, args);
  va_end(args);
  Out(text);
}

void Console::ErrF(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatV(format, args);
  va_end(args);
  Err(text);
}

void StdConsole::Out(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void StdConsole::Err(std::string_view text) {
  // Standard error is unbuffered, so its lines may not overtake lines
  // of standard output that are still in the buffer.
  std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), stderr);
}

void StdConsole::Flush() {
  std::fflush(stdout);
  std::fflush(stderr);
}

bool StdConsole::OutFailed() const { return std::ferror(stdout) != 0; }

int StdConsole::ReadChar() {
  errno = 0;
  int c = std::getchar();
  if (c != EOF) return c;
  // Keeps the first failure's number, or EIO when errno stayed 0, so that InError can tell a
  // failed read from the end of input.
  if (std::ferror(stdin) && in_error_ == 0) in_error_ = errno != 0 ? errno : EIO;
  return -1;
}

}  // namespace marloven
