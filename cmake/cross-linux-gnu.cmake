# SPDX-License-Identifier: MIT
# What the toolchain files for Debian's cross compilers share: the
# toolchain-TRIPLET.cmake beside this file sets MARLOVEN_CROSS_TRIPLET (the
# compiler's), MARLOVEN_CROSS_MULTIARCH (Debian's folder name for the
# architecture's libraries) and MARLOVEN_CROSS_QEMU, then includes this file.
#
# MARLOVEN_TARGET_ROOT names a folder that holds the target's own run-time
# libraries (its libc, libstdc++ and libregina, unpacked from Debian's
# packages of that architecture; .ci/cross makes it). The tool links against
# its libregina.so.3, and the tests run under qemu-user with that folder as
# the root where the programs' loader and libraries are found.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${MARLOVEN_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${MARLOVEN_CROSS_TRIPLET}-g++)

# The programs CMake builds to try the compiler need none of the target's
# libraries, but they read this file again: the root goes with them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MARLOVEN_TARGET_ROOT)

set(CMAKE_FIND_ROOT_PATH /usr/${MARLOVEN_CROSS_TRIPLET})
if(MARLOVEN_TARGET_ROOT)
  list(APPEND CMAKE_FIND_ROOT_PATH ${MARLOVEN_TARGET_ROOT})
  # The target's libregina.so.3 needs libraries (libtinfo) that only the
  # target root has.
  set(target_libraries
      "-Wl,-rpath-link,${MARLOVEN_TARGET_ROOT}/usr/lib/${MARLOVEN_CROSS_MULTIARCH}"
      "-Wl,-rpath-link,${MARLOVEN_TARGET_ROOT}/lib/${MARLOVEN_CROSS_MULTIARCH}")
  list(JOIN target_libraries " " target_libraries)
  foreach(kind EXE SHARED MODULE)
    string(APPEND CMAKE_${kind}_LINKER_FLAGS_INIT " ${target_libraries}")
  endforeach()
  # Every program of the target that the build or the tests run goes
  # through qemu-user, with MARLOVEN_TEST_EMULATED=1 in its environment:
  # the tests that cannot run under the emulator skip on it.
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${CMAKE_CURRENT_LIST_DIR}/../tests/support/run_emulated.sh
      ${MARLOVEN_CROSS_QEMU} ${MARLOVEN_TARGET_ROOT})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
