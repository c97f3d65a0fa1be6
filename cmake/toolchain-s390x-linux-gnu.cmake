# SPDX-License-Identifier: MIT
# Debian's cross compiler for s390x, a big-endian 64-bit machine; the tests run
# under qemu-user. See cross-linux-gnu.cmake and .ci/cross.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(MARLOVEN_CROSS_TRIPLET s390x-linux-gnu)
set(MARLOVEN_CROSS_MULTIARCH s390x-linux-gnu)
set(MARLOVEN_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
