// SPDX-License-Identifier: MIT
// Whole runs in-process, with faults injected where a real system rarely
// fails on demand.
#include "driver/run.h"

#include <gtest/gtest.h>

#include <string>

#include "defines/version.h"
#include "platform/console.h"
#include "platform/exit_codes.h"
#include "source/run_state.h"
#include "tests/support/scratch_dir.h"

namespace marloven {
namespace {

class RunTest : public testing::Test {
 protected:
  RunTest() { env_.source_date_epoch = "1000000000"; }
  int Run(RunState& run, std::vector<std::string> args) { return RunMarloven(run, args, env_); }

  ScratchDir dir_{"marloven_run"};
  RunEnvironment env_;
};

const std::string kHeader =
    "/*\r\n * MARLOVEN VERSION: " + std::string(kProgramVersion) +
    "\r\n * BUILT AT        : Sun Sep 09 2001 01:46:40AM\r\n"
    " * SOURCE          : MAIN.RXS\r\n * DESTINATION     : OUT.CMD\r\n */\r\n\r\n";

TEST_F(RunTest, EveryFailedMemoryRequestStopsTheRunCleanly) {
  WriteFile("main.rxs", "say 1\n#define A aa\n#define BB b\nsay A BB\n");
  // Two definitions make six requests; a run where none fails makes no more.
  for (long request = 1; request <= 7; ++request) {
    StringConsole console;
    RunState run(console);
    run.define_list.FailAllocationNumber(request);
    int code = Run(run, {"main.rxs", "out.cmd"});
    if (request == 7) {
      EXPECT_EQ(code, kExitOk);
      continue;
    }
    EXPECT_EQ(code, kExitNoMemory) << request;
    const size_t sizes[] = {sizeof(DefineEntry), 2, 3, sizeof(DefineEntry), 3, 2};
    EXPECT_EQ(console.err(), "ERROR: malloc() #" + std::to_string(request) +
                                 " failed trying to allocate " +
                                 std::to_string(sizes[request - 1]) + " bytes of memory.\a\n");
    // What was written before the stop is in the file.
    EXPECT_EQ(ReadFile("out.cmd"), kHeader +
                                   "/* @ START FILE: MAIN.RXS (Sun Sep 09 2001 01:46:40AM) */\r\n"
                                   "say 1\r\n");
  }
}

TEST_F(RunTest, ReadErrorNamesTheLineThatCouldNotBeRead) {
  WriteFile("main.rxs", "say 1\nsay 2\nsay 3\n");
  StringConsole console;
  RunState run(console);
  run.faults.fail_read_path = "main.rxs";
  run.faults.fail_read_line = 3;
  EXPECT_EQ(Run(run, {"main.rxs", "out.cmd"}), kExitReadError);
  EXPECT_EQ(console.err(), "ERROR: Read error on line 3 of \"MAIN.RXS\"\a\a\n\n");
  EXPECT_EQ(ReadFile("out.cmd"), kHeader +
                                 "/* @ START FILE: MAIN.RXS (Sun Sep 09 2001 01:46:40AM) */\r\n"
                                 "say 1\r\nsay 2\r\n");
}

TEST_F(RunTest, FailedCloseIsAWriteErrorAndSkipsTheCheck) {
  WriteFile("main.rxs", "say 1\n");
  StringConsole console;
  RunState run(console);
  run.faults.fail_output_close = true;
  run.faults.crash_interpreter = true;  // would show if the check ran
  EXPECT_EQ(Run(run, {"main.rxs", "out.cmd"}), kExitWriteError);
  EXPECT_EQ(console.err(), "ERROR: Write error on file \"OUT.CMD\"\a\a\n\n");
}

TEST_F(RunTest, InterpreterCrashIsAFailedCheck) {
  WriteFile("main.rxs", "say 1\n");
  StringConsole console;
  RunState run(console);
  run.faults.crash_interpreter = true;
  EXPECT_EQ(Run(run, {"main.rxs", "out.cmd"}), kExitCheckFailed);
  EXPECT_EQ(console.err(),
            "ERROR: RexxStart() returned Rc=-1000 loading \"OUT.CMD\"\a\n"
            "The REXX interpreter crashed on signal 11 (Segmentation fault).\n");
}

TEST_F(RunTest, SyntaxErrorIsShownInTheSourceFile) {
  WriteFile("main.rxs", "say 1\n\n#include lib.rxs\nsay 2\n");
  WriteFile("lib.rxs", "; remark\n/* comment */\nsay 'unclosed\n");
  StringConsole console;
  RunState run(console);
  EXPECT_EQ(Run(run, {"main.rxs", "out.cmd"}), kExitCheckFailed);
  const std::string absolute = (dir_.path() / "out.cmd").string();
  EXPECT_EQ(console.err(), "ERROR: RexxStart() returned Rc=-6 loading \"OUT.CMD\"\a\n"
                           "Error 6 running \"" + absolute + "\", line 12: Unmatched \"/*\" or quote\n"
                           "Error 6.2: Unmatched single quote (')\n"
                           "    at LIB.RXS(3)\n");
}

TEST_F(RunTest, UsageScreenWaitsForOneLineOfInput) {
  StringConsole console("typed\nleft over\n");
  RunState run(console);
  EXPECT_EQ(Run(run, {"only-one"}), kExitUsage);
  EXPECT_EQ(console.ReadChar(), 'l');  // the prompt read through the first line end
  EXPECT_EQ(console.err(),
            "-------------------------[ Press ENTER to continue ]-------------------------");
}

}  // namespace
}  // namespace marloven
