// SPDX-License-Identifier: MIT
#include "tests/support/failing_new.h"

#include <unistd.h>

#include <cstdlib>
#include <new>

namespace {

// 0: no request fails; N > 0: the Nth request from now fails.
long g_requests_until_failure = 0;
bool g_in_children = false;
pid_t g_arming_process = 0;
bool g_failed = false;

bool Counts() {
  return g_requests_until_failure > 0 && (getpid() != g_arming_process) == g_in_children;
}

}  // namespace

namespace marloven {

void FailMemoryRequest(long request, FailIn where) {
  g_requests_until_failure = request;
  g_in_children = where == FailIn::kForkedChildren;
  g_arming_process = getpid();
  g_failed = false;
}

bool MemoryRequestFailed() { return g_failed; }

}  // namespace marloven

// The array and nothrow forms call this one.
void* operator new(std::size_t size) {
  if (Counts() && --g_requests_until_failure == 0) {
    g_failed = true;
    throw std::bad_alloc();
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
