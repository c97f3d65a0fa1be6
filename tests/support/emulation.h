// SPDX-License-Identifier: MIT
// Whether the tests run under a user-mode emulator: a cross build runs
// them under qemu-user with MARLOVEN_TEST_EMULATED=1 in their environment
// (see tests/support/run_emulated.sh). A few things cannot be done there,
// and the tests that need them skip with the reason.
#ifndef MARLOVEN_TESTS_SUPPORT_EMULATION_H_
#define MARLOVEN_TESTS_SUPPORT_EMULATION_H_

#include <cstdlib>
#include <string_view>

namespace marloven {

/// True when the tests run emulated.
inline bool RunsEmulated() {
  const char* value = std::getenv("MARLOVEN_TEST_EMULATED");
  return value != nullptr && std::string_view(value) == "1";
}

}  // namespace marloven

#endif  // MARLOVEN_TESTS_SUPPORT_EMULATION_H_
