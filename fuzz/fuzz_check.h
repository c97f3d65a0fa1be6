// SPDX-License-Identifier: MIT
// The check the fuzz targets use for their invariants: unlike assert(), it
// is never compiled out, and a broken invariant aborts with its text so that
// libFuzzer records the input as a crash.
#ifndef MARLOVEN_FUZZ_FUZZ_CHECK_H_
#define MARLOVEN_FUZZ_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                \
  do {                                                                                       \
    if (!(condition)) {                                                                      \
      std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                          \
    }                                                                                        \
  } while (0)

#endif  // MARLOVEN_FUZZ_FUZZ_CHECK_H_
