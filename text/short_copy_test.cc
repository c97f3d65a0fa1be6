// SPDX-License-Identifier: MIT

#include "text/short_copy.h"

#include <gtest/gtest.h>

#include <string>

namespace marloven {
namespace {

// Every length up to past the longest piece copied without a call, from
// and to places at every alignment: the bytes arrive in order and none
// around them is written.
TEST(CopyShortTest, CopiesExactlyTheBytesAskedFor) {
  std::string source(96, '\0');
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>('A' + i % 53);
  for (size_t n = 0; n <= 70; ++n) {
    for (size_t from = 0; from < 8; ++from) {
      for (size_t to = 0; to < 8; ++to) {
        std::string target(n + 24, '#');
        CopyShort(target.data() + to, source.data() + from, n);
        const std::string expected =
            std::string(to, '#') + source.substr(from, n) + std::string(24 - to, '#');
        ASSERT_EQ(target, expected) << "n " << n << " from " << from << " to " << to;
      }
    }
  }
}

}  // namespace
}  // namespace marloven
