# SPDX-License-Identifier: MIT
# Debian's cross compiler for 32-bit x86 (i386), where long is 32 bits;
# the tests run under qemu-user. See cross-linux-gnu.cmake and .ci/cross.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(MARLOVEN_CROSS_TRIPLET i686-linux-gnu)
set(MARLOVEN_CROSS_MULTIARCH i386-linux-gnu)
set(MARLOVEN_CROSS_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
