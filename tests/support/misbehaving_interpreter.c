// SPDX-License-Identifier: MIT
// A stand-in for an ooRexx library whose check never comes to a result:
// built with MARLOVEN_MISBEHAVE_CRASH, translating a program dies on
// SIGSEGV; otherwise it waits for ever. Named as the ooRexx library of a
// check (MARLOVEN_REXX=/path/libNAME.so), it shows how the check's process
// handling meets an interpreter that crashes or hangs.
#include <signal.h>
#include <unistd.h>

int RexxRegisterExitExe(const char* name, void* handler, const char* user_area) {
  (void)name;
  (void)handler;
  (void)user_area;
  return 0;
}

int RexxTranslateProgram(const char* program, const char* output, void* exits) {
  (void)program;
  (void)output;
  (void)exits;
#ifdef MARLOVEN_MISBEHAVE_CRASH
  // As a crash would, whatever handler a sanitizer's run-time set up.
  signal(SIGSEGV, SIG_DFL);
  raise(SIGSEGV);
  return 0;
#else
  for (;;) pause();
#endif
}
