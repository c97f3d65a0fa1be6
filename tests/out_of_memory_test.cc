// SPDX-License-Identifier: MIT
// Whole runs in-process in which one memory request fails: the first, the
// second, and so on to the last request a run makes. Wherever it fails, the
// run must stop with the out-of-memory message and exit code, close every
// file and leak nothing.
//
// This program links the replacement of operator new that can fail any one
// request. The definition list gets its memory through malloc and has its
// own seam, its allocator (driver/run_test.cc).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/run.h"
#include "driver/run_state.h"
#include "platform/console.h"
#include "platform/exit_codes.h"
#include "tests/support/failing_new.h"
#include "tests/support/expected_output.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/stand_in_checkers.h"
#include "tests/support/string_console.h"

namespace marloven {
namespace {

struct MemoryCase {
  const char* name;
  bool check;    // run the interpreter check and write a dependency file
  FailIn where;  // the run's own process, or the check's child
  const char* last_line;  // of the main file
  int code;               // of the run where no request fails
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

class FailedMemoryRequestTest : public testing::TestWithParam<MemoryCase> {
 protected:
  ScratchDir dir_{"marloven_memory"};
};

TEST_P(FailedMemoryRequestTest, StopsTheRunWithTheMessageWhereverItFails) {
  // A bit of everything a run does: definitions (one from the command
  // line), an include, conditional sections read and skipped, built-in
  // symbols, kept comments and blank lines, warnings, a summary.
  WriteFile("main.rxs",
            "/* main */\nsay 1\n#define GREETING 'hello'\n\n#include lib.rxs\n"
            "say GREETING '{__FILE__} {__LINE__} {BuiltAt}'\nif a && b then nop\n" +
                std::string(GetParam().last_line));
  WriteFile("lib.rxs",
            "  say 'lib' ;; remark\n#define GREETING\nsay {__OLINE__}\n#if LEVEL > 1\n"
            "#warning deep\n#elifdef \"two words\"\n#else\nsay 'no'\n#endif\n"
            "#ifndef LEVEL\n#include missing.rxs\n#endif\n");
  RunEnvironment env;
  env.source_date_epoch = "1000000000";
  if (GetParam().check) env.dependencies_output = "out.d";
  const std::vector<std::string> args = {"-DLEVEL=2", "main.rxs", "out.cmd", "$LeaveComments",
                                         "$LeaveBlankLines", "$WarningOnSussText"};
  const int open_files = OpenFileCount();

  for (long request = 1;; ++request) {
    std::remove("out.cmd");
    std::remove("out.d");
    StringConsole console;
    int code;
    {
      // Without the check the run ends with the closed output.
      AcceptingChecker accepting;
      RunSystem system;
      if (!GetParam().check) system.checker = &accepting;
      RunState run(console, system);
      FailMemoryRequest(request, GetParam().where);
      code = RunMarloven(run, args, env);
    }
    const bool failed = GetParam().where == FailIn::kThisProcess ? MemoryRequestFailed()
                                                                 : code != GetParam().code;
    FailMemoryRequest(0);
    EXPECT_EQ(OpenFileCount(), open_files) << "request " << request;
    if (!failed) {
      // Every request of a whole run has been failed once.
      EXPECT_EQ(code, GetParam().code) << console.err();
      EXPECT_GT(request, 1);
      break;
    }
    ASSERT_EQ(code, kExitNoMemory) << "request " << request << ": " << console.err();
    const std::string message = "ERROR: Out of memory\a\a\n\n";
    ASSERT_GE(console.err().size(), message.size());
    EXPECT_EQ(console.err().substr(console.err().size() - message.size()), message)
        << "request " << request;
    // A failed run writes no dependency file.
    EXPECT_FALSE(std::filesystem::exists("out.d")) << "request " << request;
  }
}

constexpr MemoryCase kMemoryCases[] = {
    {"UpToTheClosedOutput", false, FailIn::kThisProcess, "", kExitOk},
    {"WithCheckAndDependencyFile", true, FailIn::kThisProcess, "", kExitOk},
    // The child asks for memory only to report a rejected program.
    {"InTheCheckChild", true, FailIn::kForkedChildren, "say 'unclosed\n", kExitCheckFailed},
};

INSTANTIATE_TEST_SUITE_P(Runs, FailedMemoryRequestTest, testing::ValuesIn(kMemoryCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace marloven
