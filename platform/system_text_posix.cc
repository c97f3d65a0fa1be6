// SPDX-License-Identifier: MIT

#include "platform/system_text.h"

#include <cstring>

namespace marloven {

// Copies the C library's message texts into strings, with a fallback where strsignal returns null.
std::string ErrorText(int error_number) { return std::strerror(error_number); }

std::string SignalText(int signal_number) {
  const char* text = strsignal(signal_number);
  return text ? text : "unknown signal";
}

}  // namespace marloven
