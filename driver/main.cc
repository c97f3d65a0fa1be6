// SPDX-License-Identifier: MIT
// The marloven command.
#include <string>
#include <vector>

#include "driver/run.h"
#include "platform/console.h"
#include "platform/terminal.h"
#include "source/run_state.h"

int main(int argc, char** argv) {
  marloven::StdConsole console;
  marloven::StdTerminal terminal;
  marloven::RunState run(console);
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  int code = marloven::RunMarloven(run, args, marloven::ReadRunEnvironment(), terminal);
  console.Flush();
  return code;
}
