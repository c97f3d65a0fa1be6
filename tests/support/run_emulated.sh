#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a program built for another architecture under qemu-user, the
# target's loader and libraries taken from ROOT, with
# MARLOVEN_TEST_EMULATED=1 in its environment (the tests that cannot run
# under emulation skip on it). A cross build's CMAKE_CROSSCOMPILING_EMULATOR.
#
#   run_emulated.sh QEMU ROOT PROGRAM [ARGUMENT ...]
qemu=$1
root=$2
shift 2
MARLOVEN_TEST_EMULATED=1
export MARLOVEN_TEST_EMULATED
exec "$qemu" -L "$root" "$@"
