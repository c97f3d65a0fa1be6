// SPDX-License-Identifier: MIT
// The marloven command.
#include <string>
#include <vector>

#include "driver/run.h"
#include "platform/console.h"
#include "driver/run_state.h"
#include "platform/exit_codes.h"
#include "platform/process_setup.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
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
