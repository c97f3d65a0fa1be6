// SPDX-License-Identifier: MIT
// The system's texts for error and signal numbers.
#ifndef MARLOVEN_PLATFORM_SYSTEM_TEXT_H_
#define MARLOVEN_PLATFORM_SYSTEM_TEXT_H_

#include <string>

namespace marloven {

/// The platform's text for error number `error_number`.
std::string ErrorText(int error_number);

/// The platform's text for signal number `signal_number`.
std::string SignalText(int signal_number);

}  // namespace marloven

#endif  // MARLOVEN_PLATFORM_SYSTEM_TEXT_H_
