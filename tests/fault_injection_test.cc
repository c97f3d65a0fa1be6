// SPDX-License-Identifier: MIT
// Whole runs in-process against sources a real system can hand the tool:
// files that cannot be read, devices, include chains far past the limit,
// huge lines and huge numbers of definitions. Every run must end with the
// documented exit code and message, and leave no file open.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "driver/run.h"
#include "platform/console.h"
#include "platform/exit_codes.h"
#include "driver/run_state.h"
#include "tests/support/expected_output.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/stand_in_checkers.h"
#include "tests/support/string_console.h"

namespace marloven {
namespace {

namespace fs = std::filesystem;

class FaultInjectionTest : public testing::Test {
 protected:
  void SetUp() override {
    env_.source_date_epoch = "1000000000";
    open_files_ = OpenFileCount();
  }
  void TearDown() override {
    // A run that stops in the middle of nested files still closes them all.
    EXPECT_EQ(OpenFileCount(), open_files_);
  }
  int Run(RunState& run, const std::string& input) {
    return RunMarloven(run, {input, "out.cmd"}, env_);
  }

  ScratchDir dir_{"marloven_fault"};
  RunEnvironment env_;
  int open_files_ = 0;
};

// A source that exists by name but cannot be opened as a regular file.
struct UnopenableCase {
  const char* name;
  const char* path;    // as written in the run
  const char* reason;  // the platform's text shown for it
  bool unprivileged;   // run as a user that file modes apply to
  std::function<void()> make;
};

void PrintTo(const UnopenableCase& c, std::ostream* os) { *os << c.name; }

void MakeSocket(const char* path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);
}

// Makes `path` a node of the zero device, which reads without end; skips
// the test where this process may not make device nodes.
void MakeZeroDevice(const char* path) {
  if (mknod(path, S_IFCHR | 0600, makedev(1, 5)) != 0) {
    GTEST_SKIP() << "SKIP: cannot make a device node here (needs root)";
  }
}

const UnopenableCase kUnopenableCases[] = {
    {"Unreadable", "locked.rxs", "Permission denied", true,
     [] {
       WriteFile("locked.rxs", "say 1\n");
       fs::permissions("locked.rxs", fs::perms::none);
     }},
    {"UnderAFile", "plain.rxs/inner.rxs", "Not a directory", false,
     [] { WriteFile("plain.rxs", "say 1\n"); }},
    // A file deleted between the lookup and the open looks like this.
    {"DanglingLink", "gone.rxs", "No such file or directory", false,
     [] { fs::create_symlink("deleted.rxs", "gone.rxs"); }},
    {"LinkLoop", "loop.rxs", "Too many levels of symbolic links", false,
     [] { fs::create_symlink("loop.rxs", "loop.rxs"); }},
    {"Socket", "sock.rxs", "No such device or address", false, [] { MakeSocket("sock.rxs"); }},
    // A device that never ends must be refused, not read (a private node
    // of the zero device, never the machine's own).
    {"EndlessDevice", "zero.rxs", "Not a regular file", false, [] { MakeZeroDevice("zero.rxs"); }},
    {"LinkToDevice", "link.rxs", "Not a regular file", false,
     [] {
       MakeZeroDevice("zero-node");
       fs::create_symlink("zero-node", "link.rxs");
     }},
};

class UnopenableSourceTest : public FaultInjectionTest,
                             public testing::WithParamInterface<UnopenableCase> {
 protected:
  void SetUp() override {
    FaultInjectionTest::SetUp();
    GetParam().make();
  }
  // Runs `check` as it is, or, when the case needs file modes to apply and
  // this process is root (which reads any file), in a child process that
  // has become the user "nobody".
  static void AsCaseUser(const std::function<void()>& check) {
    if (!GetParam().unprivileged || geteuid() != 0) {
      check();
      return;
    }
    fs::permissions(".", fs::perms::all);  // the output is written here
    EXPECT_EXIT(
        {
          if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
          check();
          _exit(testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
  }
  static std::string Shown() {
    std::string shown = GetParam().path;
    for (char& c : shown) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return shown;
  }
};

TEST_P(UnopenableSourceTest, AsTheMainFile) {
  AsCaseUser([this] {
    StringConsole console;
    RunState run(console);
    EXPECT_EQ(Run(run, GetParam().path), kExitCannotOpen);
    EXPECT_EQ(console.err(), "ERROR: Can open the input file \"" + Shown() + "\" (" +
                                 GetParam().reason + ")\a\a\n\n");
    EXPECT_EQ(ReadFile("out.cmd"), Header(Shown()));
  });
}

TEST_P(UnopenableSourceTest, AsAnIncludedFile) {
  WriteFile("main.rxs", std::string("say 1\n#include ") + GetParam().path + "\nsay 2\n");
  AsCaseUser([this] {
    StringConsole console;
    RunState run(console);
    EXPECT_EQ(Run(run, "main.rxs"), kExitCannotOpen);
    EXPECT_EQ(console.err(), "ERROR: Can open the input file \"" + Shown() + "\" (" +
                                 GetParam().reason + ")\a\a\n\n");
    EXPECT_EQ(ReadFile("out.cmd"), Header("MAIN.RXS") + StartMarker("MAIN.RXS") +
                                   "say 1\r\n/* @ FILE>: MAIN.RXS, LINE: 2 */\r\n");
  });
}

INSTANTIATE_TEST_SUITE_P(Sources, UnopenableSourceTest, testing::ValuesIn(kUnopenableCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FaultInjectionTest, IncludeChainFarPastTheLimitStopsAtTheLimit) {
  // f0 includes f1, which includes f2, ... down to f9999.
  constexpr int kFiles = 10000;
  for (int i = 0; i < kFiles; ++i) {
    std::string text = "say " + std::to_string(i) + "\n";
    if (i + 1 < kFiles) text += "#include f" + std::to_string(i + 1) + ".rxs\n";
    WriteFile("f" + std::to_string(i) + ".rxs", text);
  }
  StringConsole console;
  RunState run(console);
  EXPECT_EQ(Run(run, "f0.rxs"), kExitIncludeNesting);
  EXPECT_EQ(console.err(),
            "ERROR: Includes nested more than 200 deep at \"F201.RXS\" (included from "
            "\"F200.RXS\", line 2)\a\a\n\n");
  // f0 to f200 were read up to their include; f201 was refused once open.
  EXPECT_EQ(run.opened_files.size(), 201u);
  const std::string output = ReadFile("out.cmd");
  std::string expected = Header("F0.RXS");
  for (int i = 0; i <= 200; ++i) {
    const std::string shown = "F" + std::to_string(i) + ".RXS";
    expected += StartMarker(shown) + "say " + std::to_string(i) + "\r\n/* @ FILE>: " + shown +
                ", LINE: 2 */\r\n";
  }
  EXPECT_EQ(output, expected);
}

struct CycleCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // name, text
  std::function<void()> make;                              // links, if any
  std::string error;
  std::vector<std::string> opened;  // the files read, in order
};

void PrintTo(const CycleCase& c, std::ostream* os) { *os << c.name; }

const CycleCase kCycleCases[] = {
    {"BackToTheMiddleOfThree",
     {{"main.rxs", "#include b.rxs\n"},
      {"b.rxs", "say 'b'\n#include c.rxs\n"},
      {"c.rxs", "say 'c'\n#include d.rxs\n"},
      {"d.rxs", "say 'd'\n\n#include c.rxs\n"}},
     [] {},
     "ERROR: Include cycle: \"C.RXS\" is already being processed (included from \"D.RXS\", line "
     "3)\a\a\n\n",
     {"main.rxs", "b.rxs", "c.rxs", "d.rxs"}},
    // The cycle is found by file identity, whatever name reaches the file.
    {"ThroughALinkToTheFirst",
     {{"a.rxs", "#include b.rxs\n"},
      {"b.rxs", "#include c.rxs\n"},
      {"c.rxs", "#include alias.rxs\n"}},
     [] { fs::create_symlink("a.rxs", "alias.rxs"); },
     "ERROR: Include cycle: \"ALIAS.RXS\" is already being processed (included from \"C.RXS\", "
     "line 1)\a\a\n\n",
     {"a.rxs", "b.rxs", "c.rxs"}},
    {"ThroughAnotherPathToTheSecond",
     {{"a.rxs", "#include sub/b.rxs\n"},
      {"sub/b.rxs", "#include c.rxs\n"},
      {"c.rxs", "#include ./sub/../sub/b.rxs\n"}},
     [] {},
     "ERROR: Include cycle: \"./SUB/../SUB/B.RXS\" is already being processed (included from "
     "\"C.RXS\", line 1)\a\a\n\n",
     {"a.rxs", "sub/b.rxs", "c.rxs"}},
};

class IncludeCycleTest : public FaultInjectionTest,
                         public testing::WithParamInterface<CycleCase> {};

TEST_P(IncludeCycleTest, StopsAtTheFileThatClosesTheCycle) {
  const CycleCase& c = GetParam();
  fs::create_directories("sub");
  for (const auto& [name, text] : c.files) WriteFile(name, text);
  c.make();
  StringConsole console;
  RunState run(console);
  EXPECT_EQ(Run(run, c.files[0].first), kExitIncludeNesting);
  EXPECT_EQ(console.err(), c.error);
  EXPECT_EQ(run.opened_files, c.opened);
  const std::string output = ReadFile("out.cmd");
  EXPECT_EQ(output.find("END   FILE"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Includes, IncludeCycleTest, testing::ValuesIn(kCycleCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct LongLineCase {
  const char* name;
  std::string before;  // text ahead of the long run of letters
  std::string after;   // text after it, up to the line end
  std::string written_before;
  std::string written_after;
};

void PrintTo(const LongLineCase& c, std::ostream* os) { *os << c.name; }

const LongLineCase kLongLineCases[] = {
    {"Plain", "say '", "'", "say '", "'"},
    // A definition applies at both ends of the line; the remark at its end
    // is cut and the CR before the line feed dropped.
    {"DefinedAtBothEndsWithRemark", "#define Q '\nsay Q", "Q ;; remark\r", "say '", "'"},
    {"CommentsAtBothEnds", "/* a */ say '", "' /* b */", "say '", "'"},
};

class LongLineTest : public FaultInjectionTest, public testing::WithParamInterface<LongLineCase> {};

TEST_P(LongLineTest, TenMegabyteLineIsProcessedWhole) {
  const LongLineCase& c = GetParam();
  const std::string letters(10 << 20, 'x');
  WriteFile("main.rxs", c.before + letters + c.after + "\nsay 2\n");
  StringConsole console;
  // The interpreter refuses clauses of more than 1,024 characters; what is
  // tested here is the tool's handling of the line.
  AcceptingChecker checker;
  RunSystem system;
  system.checker = &checker;
  RunState run(console, system);
  EXPECT_EQ(Run(run, "main.rxs"), kExitOk) << console.err();
  const long lines = 2 + static_cast<long>(std::count(c.before.begin(), c.before.end(), '\n'));
  // Compared as a whole; a difference is not printed, it would be 10 MB.
  const std::string output = ReadFile("out.cmd");
  EXPECT_TRUE(output == Header("MAIN.RXS") + StartMarker("MAIN.RXS") + c.written_before + letters +
                            c.written_after + "\r\nsay 2\r\n" + EndMarker("MAIN.RXS", lines))
      << "output of " << output.size() << " bytes";
  EXPECT_EQ(run.source.TotalLinesRead, lines);
}

INSTANTIATE_TEST_SUITE_P(Lines, LongLineTest, testing::ValuesIn(kLongLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FaultInjectionTest, HundredThousandDefinitionsAreEachUsedOnce) {
  constexpr int kDefinitions = 100000;
  auto number = [](int i) {
    char text[8];
    std::snprintf(text, sizeof text, "%06d", i);
    return std::string(text);
  };
  // Names of one length cannot hide in one another, and no value holds a
  // name: each definition is used exactly once, on its own line.
  std::string source;
  for (int i = 0; i < kDefinitions; ++i)
    source += "#define D" + number(i) + " v" + number(i) + "\n";
  for (int i = 0; i < kDefinitions; ++i) source += "say D" + number(i) + "\n";
  WriteFile("main.rxs", source);
  StringConsole console;
  RunState run(console);
  EXPECT_EQ(Run(run, "main.rxs"), kExitOk) << console.err();

  std::string expected = Header("MAIN.RXS") + StartMarker("MAIN.RXS");
  for (int i = 0; i < kDefinitions; ++i) expected += "say v" + number(i) + "\r\n";
  expected += EndMarker("MAIN.RXS", 2 * kDefinitions);
  EXPECT_TRUE(ReadFile("out.cmd") == expected);

  long entries = 0;
  for (const DefineEntry* entry = run.source.define_list.head(); entry != nullptr; entry = entry->Next) {
    EXPECT_EQ(entry->Hits, 1) << entry->name();
    EXPECT_TRUE(entry->Active);
    ++entries;
  }
  EXPECT_EQ(entries, kDefinitions);
  // The summary lists every definition, then the totals.
  const std::string& out = console.out();
  EXPECT_NE(out.find("CHANGES\n~~~~~~~\n   1 x D000000                   --> v000000\n"),
            std::string::npos);
  EXPECT_NE(out.find("   1 x D099999                   --> v099999\n\n"
                     "100,000 #define changes made in the 200,000 lines processed.\n\n"),
            std::string::npos);
  // Banner, "Processing:", heading, one line each, blank, totals.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 5 + 1 + 2 + kDefinitions + 1 + 2);
}

}  // namespace
}  // namespace marloven
