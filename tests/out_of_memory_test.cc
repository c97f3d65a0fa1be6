// SPDX-License-Identifier: MIT
// Whole runs in-process in which one memory request fails: the first, the
// second, and so on to the last request a run makes. Wherever it fails, the
// run must stop with the out-of-memory message and exit code, close every
// file and leak nothing.
//
// This program links the replacement of operator new that can fail any one
// request, the definition list's blocks among them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "defines/define_list.h"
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

// The definition list names its own failed request; everything else says
// that memory ran out.
const std::regex kDefineListMessage(
    "ERROR: malloc\\(\\) #[0-9]+ failed trying to allocate [0-9]+ bytes of memory\\.\a\n");

bool EndsWithMemoryMessage(const std::string& err) {
  const std::string message = "ERROR: Out of memory\a\a\n\n";
  if (err.size() >= message.size() && err.substr(err.size() - message.size()) == message) {
    return true;
  }
  const size_t last = err.rfind("ERROR: ");
  return last != std::string::npos && std::regex_match(err.substr(last), kDefineListMessage);
}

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
    EXPECT_TRUE(EndsWithMemoryMessage(console.err())) << "request " << request << ": "
                                                      << console.err();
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

// The list asks for a block at its first request and whenever the block is
// full, and a request larger than a block gets one of its own; a failed
// block is reported as the request that needed it, by its number (counting
// every request of the list, three a definition: the entry, the name plus
// one, the value plus one) and size.
TEST(DefineListMemoryTest, FailedRequestReportsItsNumberAndSize) {
  const std::string long_value(size_t{1} << 20, 'v');
  struct Case {
    bool first_defined;  // a definition made before the failing one
    std::string value;
    long request;
    size_t size;  // 0: the size of an entry
  };
  const Case cases[] = {
      {false, "VALUE", 1, 0},
      {true, long_value, 6, long_value.size() + 1},
  };
  for (const Case& c : cases) {
    DefineList list;
    if (c.first_defined) {
      ASSERT_FALSE(list.AddDefine("NAME", "VALUE"));
    }
    FailMemoryRequest(1);
    std::optional<AllocationFailure> failure = list.AddDefine("NM", c.value);
    FailMemoryRequest(0);
    ASSERT_TRUE(failure) << c.request;
    EXPECT_EQ(failure->request, c.request);
    EXPECT_EQ(failure->size, c.size == 0 ? sizeof(DefineEntry) : c.size) << c.request;
    // The list stays usable: the part-made entry is not active.
    EXPECT_EQ(list.FindActive("NM"), nullptr);
    EXPECT_FALSE(list.AddDefine("LATER", "v"));
    EXPECT_EQ(list.FindActive("LATER")->value(), "v");
    EXPECT_EQ(list.FindActive("NAME") != nullptr, c.first_defined);
  }
}

class DefineListRunTest : public testing::Test {
 protected:
  ScratchDir dir_{"marloven_memory_define"};
};

// A failed request of the definition list stops the run with its message;
// what was written before is in the output.
TEST_F(DefineListRunTest, FailedRequestStopsTheRunWithItsMessage) {
  WriteFile("main.rxs", "say 1\n#define A aa\n#define BB b\nsay A BB\n");
  RunEnvironment env;
  env.source_date_epoch = "1000000000";
  const std::vector<std::string> args = {"main.rxs", "out.cmd"};
  int define_list_failures = 0;
  for (long request = 1;; ++request) {
    std::remove("out.cmd");
    StringConsole console;
    AcceptingChecker accepting;
    RunSystem system;
    system.checker = &accepting;
    int code;
    {
      RunState run(console, system);
      FailMemoryRequest(request);
      code = RunMarloven(run, args, env);
    }
    const bool failed = MemoryRequestFailed();
    FailMemoryRequest(0);
    if (!failed) {
      EXPECT_EQ(code, kExitOk) << console.err();
      break;
    }
    EXPECT_EQ(code, kExitNoMemory) << request;
    const std::string message = "ERROR: malloc() #1 failed trying to allocate " +
                                std::to_string(sizeof(DefineEntry)) + " bytes of memory.\a\n";
    if (console.err() != message) continue;
    ++define_list_failures;
    EXPECT_EQ(ReadFile("out.cmd"), Header("MAIN.RXS") + StartMarker("MAIN.RXS") + "say 1\r\n");
  }
  // The two definitions fit in the list's first block.
  EXPECT_EQ(define_list_failures, 1);
}

}  // namespace
}  // namespace marloven
