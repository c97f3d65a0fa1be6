// SPDX-License-Identifier: MIT
// The marloven command.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "driver/run.h"
#include "platform/console.h"
#include "driver/run_state.h"
#include "platform/exit_codes.h"
#include "platform/process_setup.h"
#include "platform/terminal.h"
#include "platform/termination.h"

namespace {

// A failed memory request that cannot even be thrown (the exception's own
// memory is not there) or that comes before the run's own answer to it
// (reading the arguments, setting up the run) ends the process here, as a
// run that ran out of memory: its temporary files removed, the message,
// and its exit code. The tool throws nothing else.
[[noreturn]] void OutOfMemoryAtTerminate() {
  marloven::RemoveRegisteredFiles();
  std::fflush(stdout);
  static const char kMessage[] = "ERROR: Out of memory\a\a\n\n";
  static const char kEditorLine[] = "marloven: error: Out of memory\n";
  ssize_t written = write(2, kMessage, sizeof kMessage - 1);
  const char* form = getenv("MARLOVEN_DIAGNOSTICS");
  if (form != nullptr && std::strcmp(form, "gnu") == 0) {
    written = write(2, kEditorLine, sizeof kEditorLine - 1);
  }
  (void)written;
  _exit(marloven::kExitNoMemory);
}

}  // namespace

int main(int argc, char** argv) {
  std::set_terminate(OutOfMemoryAtTerminate);
  marloven::StdConsole console;
  // First of all, before any file is opened.
  std::string error;
  if (!marloven::SetUpProcess(&error)) {
    console.ErrF("ERROR: %s\a\a\n\n", error.c_str());
    return marloven::kExitCannotOpen;
  }
  marloven::StdTerminal terminal;
  marloven::RunState run(console);
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  int code = marloven::RunMarloven(run, args, marloven::ReadRunEnvironment(), terminal);
  console.Flush();
  return code;
}
