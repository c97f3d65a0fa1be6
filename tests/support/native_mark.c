// SPDX-License-Identifier: MIT
// A native library whose loading alone has an effect: its constructor
// creates the file named by MARLOVEN_TEST_NATIVE_MARK. A REXX program that
// names it in `::requires "marlovenmark" LIBRARY` shows whether a check
// loaded it.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

__attribute__((constructor)) static void LeaveMark(void) {
  const char* path = getenv("MARLOVEN_TEST_NATIVE_MARK");
  if (path == NULL) return;
  int fd = open(path, O_WRONLY | O_CREAT, 0600);
  if (fd >= 0) close(fd);
}
