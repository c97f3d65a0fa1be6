// SPDX-License-Identifier: MIT
// The environment variables of this process.
#ifndef MARLOVEN_PLATFORM_ENVIRONMENT_H_
#define MARLOVEN_PLATFORM_ENVIRONMENT_H_

#include <string>

namespace marloven {

/// The value of environment variable `name`; *present tells whether it is set.
std::string GetEnvironment(const char* name, bool* present);

}  // namespace marloven

#endif  // MARLOVEN_PLATFORM_ENVIRONMENT_H_
