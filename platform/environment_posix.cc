// SPDX-License-Identifier: MIT

#include "platform/environment.h"

#include <cstdlib>

namespace marloven {

// Returns an empty string for an unset variable; only `present` tells it from one set empty.
std::string GetEnvironment(const char* name, bool* present) {
  const char* value = std::getenv(name);
  if (present) *present = value != nullptr;
  return value ? value : "";
}

}  // namespace marloven
