// SPDX-License-Identifier: MIT
// A replacement of the global operator new (in failing_new.cc) that a test
// can make throw std::bad_alloc for one chosen request. Only a test
// program that links failing_new.cc gets it.
#ifndef MARLOVEN_TESTS_SUPPORT_FAILING_NEW_H_
#define MARLOVEN_TESTS_SUPPORT_FAILING_NEW_H_

namespace marloven {

/// Which process's requests count towards the one that fails.
enum class FailIn {
  kThisProcess,
  kForkedChildren,  // each child forked from now counts on its own
};

/// Makes the `request`th call of operator new from now, in the processes
/// `where` says, throw std::bad_alloc, once; 0 turns that off.
void FailMemoryRequest(long request, FailIn where = FailIn::kThisProcess);

/// True once this process has failed the chosen request.
bool MemoryRequestFailed();

}  // namespace marloven

#endif  // MARLOVEN_TESTS_SUPPORT_FAILING_NEW_H_
