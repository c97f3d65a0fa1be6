// Whole runs in-process, with faults injected where a real system rarely
// fails on demand.
#include "driver/run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/console.h"
#include "platform/exit_codes.h"
#include "source/run_state.h"

namespace marloven {
namespace {

namespace fs = std::filesystem;

class RunTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("marloven_run_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    old_cwd_ = fs::current_path();
    fs::current_path(dir_);
    env_.source_date_epoch = "1000000000";
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    fs::remove_all(dir_);
  }
  static void Write(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  int Run(RunState& run, std::vector<std::string> args) { return RunMarloven(run, args, env_); }

  fs::path dir_;
  fs::path old_cwd_;
  RunEnvironment env_;
};

constexpr const char* kHeader =
    "/*\r\n * MARLOVEN VERSION: 97.305\r\n * BUILT AT        : Sun Sep 09 2001 01:46:40AM\r\n"
    " * SOURCE          : MAIN.RXS\r\n * DESTINATION     : OUT.CMD\r\n */\r\n\r\n";

TEST_F(RunTest, EveryFailedMemoryRequestStopsTheRunCleanly) {
  Write("main.rxs", "say 1\n#define A aa\n#define BB b\nsay A BB\n");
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
    EXPECT_EQ(Read("out.cmd"), std::string(kHeader) +
                                   "/* @ START FILE: MAIN.RXS (Sun Sep 09 2001 01:46:40AM) */\r\n"
                                   "say 1\r\n");
  }
}

TEST_F(RunTest, ReadErrorNamesTheLineThatCouldNotBeRead) {
  Write("main.rxs", "say 1\nsay 2\nsay 3\n");
  StringConsole console;
  RunState run(console);
  run.faults.fail_read_path = "main.rxs";
  run.faults.fail_read_line = 3;
  EXPECT_EQ(Run(run, {"main.rxs", "out.cmd"}), kExitReadError);
  EXPECT_EQ(console.err(), "ERROR: Read error on line 3 of \"MAIN.RXS\"\a\a\n\n");
  EXPECT_EQ(Read("out.cmd"), std::string(kHeader) +
                                 "/* @ START FILE: MAIN.RXS (Sun Sep 09 2001 01:46:40AM) */\r\n"
                                 "say 1\r\nsay 2\r\n");
}

TEST_F(RunTest, FailedCloseIsAWriteErrorAndSkipsTheCheck) {
  Write("main.rxs", "say 1\n");
  StringConsole console;
  RunState run(console);
  run.faults.fail_output_close = true;
  run.faults.crash_interpreter = true;  // would show if the check ran
  EXPECT_EQ(Run(run, {"main.rxs", "out.cmd"}), kExitWriteError);
  EXPECT_EQ(console.err(), "ERROR: Write error on file \"OUT.CMD\"\a\a\n\n");
}

TEST_F(RunTest, InterpreterCrashIsAFailedCheck) {
  Write("main.rxs", "say 1\n");
  StringConsole console;
  RunState run(console);
  run.faults.crash_interpreter = true;
  EXPECT_EQ(Run(run, {"main.rxs", "out.cmd"}), kExitCheckFailed);
  EXPECT_EQ(console.err(),
            "ERROR: RexxStart() returned Rc=-1000 loading \"OUT.CMD\"\a\n"
            "The REXX interpreter crashed on signal 11 (Segmentation fault).\n");
}

TEST_F(RunTest, SyntaxErrorIsShownInTheSourceFile) {
  Write("main.rxs", "say 1\n\n#include lib.rxs\nsay 2\n");
  Write("lib.rxs", "; remark\n/* comment */\nsay 'unclosed\n");
  StringConsole console;
  RunState run(console);
  EXPECT_EQ(Run(run, {"main.rxs", "out.cmd"}), kExitCheckFailed);
  const std::string absolute = (dir_ / "out.cmd").string();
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
