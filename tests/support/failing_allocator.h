// SPDX-License-Identifier: MIT
// A heap whose memory request number N fails, to test how memory
// exhaustion is handled.
#ifndef MARLOVEN_TESTS_SUPPORT_FAILING_ALLOCATOR_H_
#define MARLOVEN_TESTS_SUPPORT_FAILING_ALLOCATOR_H_

#include "defines/define_list.h"

namespace marloven {

class FailingAllocator : public BlockAllocator {
 public:
  /// Request number `failing_request` (from 1) fails; 0: none does.
  explicit FailingAllocator(long failing_request) : failing_request_(failing_request) {}
  void* Allocate(size_t size) override {
    return ++requests_ == failing_request_ ? nullptr : HeapAllocator().Allocate(size);
  }
  void Release(void* block) override { HeapAllocator().Release(block); }

 private:
  long failing_request_;
  long requests_ = 0;
};

}  // namespace marloven

#endif  // MARLOVEN_TESTS_SUPPORT_FAILING_ALLOCATOR_H_
