// SPDX-License-Identifier: MIT
// Whole runs in-process around the one file a run writes. The command file
// goes to a temporary file next to the output's target and is moved into
// place when the run stops, so that no source is ever lost, no other
// process's file is ever mixed in, and a name that would break the
// output's comments or lines is refused before anything is written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "driver/run.h"
#include "driver/run_state.h"
#include "platform/console.h"
#include "platform/exit_codes.h"
#include "platform/termination.h"
#include "tests/support/emulation.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/expected_output.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/stand_in_checkers.h"
#include "tests/support/string_console.h"

namespace marloven {
namespace {

namespace fs = std::filesystem;

// Hidden entries anywhere under the current folder: temporary files.
std::vector<std::string> HiddenEntries() {
  std::vector<std::string> hidden;
  for (const auto& entry : fs::recursive_directory_iterator(".")) {
    if (entry.path().filename().string().starts_with(".")) hidden.push_back(entry.path());
  }
  return hidden;
}

// Descriptors a case keeps open during its run (the ends of a pipe, the
// reader of a FIFO); closed after it.
std::vector<int> g_held;

// Opens `path` and keeps it open for the run.
void Hold(const char* path, int flags) {
  const int fd = open(path, flags | O_CLOEXEC);
  ASSERT_GE(fd, 0) << path;
  g_held.push_back(fd);
}

struct OutputCase {
  const char* name;
  std::function<void()> make;  // the files before the run
  std::vector<std::string> args;
  std::string marloven;  // the search path
  int code;
  std::string err;
  // Files after the run, byte for byte, and files that must not be there.
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> absent;
  std::function<void()> check = [] {};  // anything else to look at
  bool needs_root = false;
  int creation_error = 0;  // a temporary file cannot be made
  int write_error = 0;     // writes to it fail
  std::function<void()> while_writing = nullptr;
  int sync_error = 0;  // flushing it to the disk fails
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

const std::string kLib = "say 'lib'\n";

const OutputCase kOutputCases[] = {
    // A run that names an include as its output must not lose the include.
    {"OutputIsAnInclude",
     [] {
       WriteFile("m.rxs", "#include lib.rxs\nexit 0\n");
       WriteFile("lib.rxs", kLib);
     },
     {"m.rxs", "lib.rxs"}, "", kExitCannotOpen,
     "ERROR: \"LIB.RXS\" is the output file; it cannot be included (\"M.RXS\", line 1)\a\a\n\n",
     {{"lib.rxs", kLib}}, {}},
    {"OutputIsAHardLinkToAnInclude",
     [] {
       WriteFile("m.rxs", "#include lib.rxs\nexit 0\n");
       WriteFile("lib.rxs", kLib);
       fs::create_hard_link("lib.rxs", "alias.rxs");
     },
     {"m.rxs", "alias.rxs"}, "", kExitCannotOpen,
     "ERROR: \"LIB.RXS\" is the output file; it cannot be included (\"M.RXS\", line 1)\a\a\n\n",
     {{"lib.rxs", kLib}, {"alias.rxs", kLib}}, {}},
    {"OutputLinksToAnInclude",
     [] {
       WriteFile("m.rxs", "#include lib.rxs\nexit 0\n");
       WriteFile("lib.rxs", kLib);
       fs::create_symlink("lib.rxs", "out.cmd");
     },
     {"m.rxs", "out.cmd"}, "", kExitCannotOpen,
     "ERROR: \"LIB.RXS\" is the output file; it cannot be included (\"M.RXS\", line 1)\a\a\n\n",
     {{"lib.rxs", kLib}}, {}, [] { EXPECT_TRUE(fs::is_symlink("out.cmd")); }},
    // Another process puts a source at the output's name while the run
    // writes: the run stops rather than replace it.
    {"SourceAtTheOutputsNameWhenTheRunEnds",
     [] { WriteFile("m.rxs", "say 1\n"); },
     {"m.rxs", "out.cmd"}, "", kExitCannotOpen,
     "ERROR: The output file \"OUT.CMD\" is now the source file \"M.RXS\"; it is left as it "
     "was\a\a\n\n",
     {{"m.rxs", "say 1\n"}, {"out.cmd", "say 1\n"}}, {}, [] {}, false, 0, 0,
     [] { fs::create_hard_link("m.rxs", "out.cmd"); }},
    // The main file is located once: the output of the same name, written
    // here, is not the file read.
    {"MainFileOnTheSearchPathAndOutputOfItsName",
     [] {
       fs::create_directories("src");
       WriteFile("src/p.rxs", "say 'src'\n");
     },
     {"p.rxs", "p.rxs"}, "src", kExitOk, "",
     {{"src/p.rxs", "say 'src'\n"},
      {"p.rxs", Header("SRC/P.RXS", "P.RXS") + StartMarker("SRC/P.RXS") + "say 'src'\r\n" +
                    EndMarker("SRC/P.RXS", 1)}},
     {}},
    // What exists and is no regular file is refused before anything is
    // written: writing it could wait for ever, reach a device, or hand the
    // check an empty file.
    {"OutputIsAFifoWithAReader",
     [] {
       WriteFile("m.rxs", "say 'unclosed\n");
       ASSERT_EQ(mkfifo("out.cmd", 0600), 0);
       Hold("out.cmd", O_RDONLY | O_NONBLOCK);
     },
     {"m.rxs", "out.cmd"}, "", kExitCannotOpen,
     "ERROR: The output file \"OUT.CMD\" is not a regular file\a\a\n\n", {}, {},
     [] { EXPECT_EQ(fs::status("out.cmd").type(), fs::file_type::fifo); }},
    // As /dev/stdout and >(command) are: a link to a pipe's /proc entry.
    {"OutputLinksToAPipe",
     [] {
       WriteFile("m.rxs", "say 1\n");
       int fds[2];
       ASSERT_EQ(pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
       g_held.push_back(fds[0]);
       g_held.push_back(fds[1]);
       fs::create_symlink("/proc/self/fd/" + std::to_string(fds[1]), "out.cmd");
     },
     {"m.rxs", "out.cmd"}, "", kExitCannotOpen,
     "ERROR: The output file \"OUT.CMD\" is not a regular file\a\a\n\n", {}, {},
     [] {
       char byte;
       EXPECT_EQ(read(g_held[0], &byte, 1), -1);  // nothing was written into the pipe
     }},
    {"OutputLinksToADevice",
     [] {
       WriteFile("m.rxs", "say 1\n");
       // A private node of the device that is always full.
       ASSERT_EQ(mknod("full", S_IFCHR | 0600, makedev(1, 7)), 0);
       fs::create_symlink("full", "out.cmd");
     },
     {"m.rxs", "out.cmd"}, "", kExitCannotOpen,
     "ERROR: The output file \"OUT.CMD\" is not a regular file\a\a\n\n", {}, {},
     [] { EXPECT_EQ(fs::status("full").type(), fs::file_type::character); }, true},
    // A name written into a comment of the output must not end that comment
    // early, open a nested one, or add a line.
    {"OutputNameEndsTheHeaderComment",
     [] {
       WriteFile("m.rxs", "say 1\n");
       fs::create_directories("a*/ call lineout 'PWNED','x'; ");
     },
     {"m.rxs", "a*/ call lineout 'PWNED','x'; /*.cmd"}, "", kExitCannotOpen,
     "ERROR: The name \"A*/ CALL LINEOUT 'PWNED','X'; /*.CMD\" cannot be written into a comment "
     "of the output: it holds \"*/\"\a\a\n\n",
     {}, {"a*/ call lineout 'PWNED','x'; /*.cmd"}},
    {"OutputNameOpensANestedComment",
     [] {
       WriteFile("m.rxs", "say 1\n");
       fs::create_directories("x");
     },
     {"m.rxs", "x/*y.cmd"}, "", kExitCannotOpen,
     "ERROR: The name \"X/*Y.CMD\" cannot be written into a comment of the output: it holds "
     "\"/*\"\a\a\n\n",
     {}, {"x/*y.cmd"}},
    {"OutputNameHoldsALineFeed", [] { WriteFile("m.rxs", "say 1\n"); },
     {"m.rxs", "out\n.cmd"}, "", kExitCannotOpen,
     "ERROR: The name \"OUT\\n.CMD\" cannot be written into a comment of the output: it holds a "
     "line feed\a\a\n\n",
     {}, {"out\n.cmd"}},
    {"OutputNameHoldsACarriageReturn", [] { WriteFile("m.rxs", "say 1\n"); },
     {"m.rxs", "out\r.cmd"}, "", kExitCannotOpen,
     "ERROR: The name \"OUT\\r.CMD\" cannot be written into a comment of the output: it holds a "
     "carriage return\a\a\n\n",
     {}, {"out\r.cmd"}},
    // Open Object Rexx reads a Ctrl-Z as the end of the program, so the
    // comment holding it never closes.
    {"OutputNameHoldsACtrlZ", [] { WriteFile("m.rxs", "say 1\n"); },
     {"m.rxs", "out\x1a.cmd"}, "", kExitCannotOpen,
     "ERROR: The name \"OUT^Z.CMD\" cannot be written into a comment of the output: it holds a "
     "Ctrl-Z\a\a\n\n",
     {}, {"out\x1a.cmd"}},
    {"MainNameOpensANestedComment",
     [] {
       fs::create_directories("s");
       WriteFile("s/*m.rxs", "say 1\n");
     },
     {"s/*m.rxs", "out.cmd"}, "", kExitCannotOpen,
     "ERROR: The name \"S/*M.RXS\" cannot be written into a comment of the output: it holds "
     "\"/*\"\a\a\n\n",
     {}, {"out.cmd"}},
    {"MainNameHoldsALineFeed", [] { WriteFile("m\n.rxs", "say 1\n"); },
     {"m\n.rxs", "out.cmd"}, "", kExitCannotOpen,
     "ERROR: The name \"M\\n.RXS\" cannot be written into a comment of the output: it holds a "
     "line feed\a\a\n\n",
     {}, {"out.cmd"}},
    // An include is refused at its #include line, the lines before it kept.
    {"IncludeNameEndsTheMarkerComment",
     [] {
       WriteFile("m.rxs", "say 1\n#include a*/b.rxs\nsay 2\n");
       fs::create_directories("a*");
       WriteFile("a*/b.rxs", "say 'b'\n");
     },
     {"m.rxs", "out.cmd"}, "", kExitCannotOpen,
     "ERROR: The name \"A*/B.RXS\" cannot be written into a comment of the output: it holds "
     "\"*/\" (included from \"M.RXS\", line 2)\a\a\n\n",
     {{"out.cmd", Header("M.RXS", "OUT.CMD") + StartMarker("M.RXS") +
                      "say 1\r\n/* @ FILE>: M.RXS, LINE: 2 */\r\n"}},
     {}},
    {"IncludeFoundInASearchFolderThatOpensAComment",
     [] {
       WriteFile("m.rxs", "#include lib.rxs\n");
       fs::create_directories("inc/*x");
       WriteFile("inc/*x/lib.rxs", kLib);
     },
     {"m.rxs", "out.cmd"}, "inc/*x", kExitCannotOpen,
     "ERROR: The name \"INC/*X/LIB.RXS\" cannot be written into a comment of the output: it "
     "holds \"/*\" (included from \"M.RXS\", line 1)\a\a\n\n",
     {{"out.cmd", Header("M.RXS", "OUT.CMD") + StartMarker("M.RXS") +
                      "/* @ FILE>: M.RXS, LINE: 1 */\r\n"}},
     {}},
    {"IncludeFoundInASearchFolderWithALineFeed",
     [] {
       WriteFile("m.rxs", "#include lib.rxs\n");
       fs::create_directories("in\nc");
       WriteFile("in\nc/lib.rxs", kLib);
     },
     {"m.rxs", "out.cmd"}, "in\nc", kExitCannotOpen,
     "ERROR: The name \"IN\\nC/LIB.RXS\" cannot be written into a comment of the output: it "
     "holds a line feed (included from \"M.RXS\", line 1)\a\a\n\n",
     {{"out.cmd", Header("M.RXS", "OUT.CMD") + StartMarker("M.RXS") +
                      "/* @ FILE>: M.RXS, LINE: 1 */\r\n"}},
     {}},
    {"IncludeNameHoldsACtrlZ",
     [] {
       WriteFile("m.rxs", "#include lib\x1a.rxs\n");
       WriteFile("lib\x1a.rxs", kLib);
     },
     {"m.rxs", "out.cmd"}, "", kExitCannotOpen,
     "ERROR: The name \"LIB^Z.RXS\" cannot be written into a comment of the output: it "
     "holds a Ctrl-Z (included from \"M.RXS\", line 1)\a\a\n\n",
     {{"out.cmd", Header("M.RXS", "OUT.CMD") + StartMarker("M.RXS") +
                      "/* @ FILE>: M.RXS, LINE: 1 */\r\n"}},
     {}},
    // A backslash is no folder separator here: a name that ends in one is
    // a file of the current folder, as it always was.
    {"OutputNameEndsInABackslash", [] { WriteFile("m.rxs", "say 1\n"); },
     {"m.rxs", "out\\"}, "", kExitOk, "",
     {{"out\\", Header("M.RXS", "OUT\\") + StartMarker("M.RXS") + "say 1\r\n" + EndMarker("M.RXS", 1)}},
     {}},
    // A replaced file keeps its mode; a name that is a link keeps the link
    // and has its target replaced.
    {"ReplacedFileKeepsItsMode",
     [] {
       WriteFile("m.rxs", "say 1\n");
       WriteFile("out.cmd", "old\n");
       fs::permissions("out.cmd", static_cast<fs::perms>(0751));
     },
     {"m.rxs", "out.cmd"}, "", kExitOk, "",
     {{"out.cmd", Header("M.RXS", "OUT.CMD") + StartMarker("M.RXS") + "say 1\r\n" + EndMarker("M.RXS", 1)}},
     {},
     [] {
       EXPECT_EQ(static_cast<int>(fs::status("out.cmd").permissions()), 0751);
     }},
    {"OutputLinkKeptAndItsTargetReplaced",
     [] {
       WriteFile("m.rxs", "say 1\n");
       fs::create_directories("real");
       WriteFile("real/t.cmd", "old\n");
       fs::create_symlink("real/t.cmd", "out.cmd");
     },
     {"m.rxs", "out.cmd"}, "", kExitOk, "",
     {{"real/t.cmd", Header("M.RXS", "OUT.CMD") + StartMarker("M.RXS") + "say 1\r\n" +
                         EndMarker("M.RXS", 1)}},
     {},
     [] {
       EXPECT_TRUE(fs::is_symlink("out.cmd"));
       EXPECT_EQ(fs::read_symlink("out.cmd"), "real/t.cmd");
     }},
    {"DanglingLinkGetsItsTargetMade",
     [] {
       WriteFile("m.rxs", "say 1\n");
       fs::create_symlink("made.cmd", "out.cmd");
     },
     {"m.rxs", "out.cmd"}, "", kExitOk, "",
     {{"made.cmd", Header("M.RXS", "OUT.CMD") + StartMarker("M.RXS") + "say 1\r\n" + EndMarker("M.RXS", 1)}},
     {}, [] { EXPECT_TRUE(fs::is_symlink("out.cmd")); }},
    // No temporary file next to the output: a clear error, the old file
    // kept; for a new output, the message of an output that cannot be made.
    {"NoTemporaryFileNextToAnExistingOutput",
     [] {
       WriteFile("m.rxs", "say 1\n");
       WriteFile("out.cmd", "old\n");
     },
     {"m.rxs", "out.cmd"}, "", kExitCannotOpen,
     "ERROR: Cannot make a temporary file next to the output file \"OUT.CMD\" (Permission "
     "denied)\a\a\n\n",
     {{"out.cmd", "old\n"}}, {}, [] {}, false, EACCES},
    {"NoTemporaryFileForANewOutput", [] { WriteFile("m.rxs", "say 1\n"); },
     {"m.rxs", "out.cmd"}, "", kExitCannotOpen, "ERROR: Can open the output file \"OUT.CMD\"\a\a\n\n",
     {}, {"out.cmd"}, [] {}, false, EACCES},
    // A stop keeps every line written before it, at the output's name,
    // where no file stood.
    {"StopKeepsTheLinesWritten", [] { WriteFile("m.rxs", "say 1\n#bogus\nsay 2\n"); },
     {"m.rxs", "out.cmd"}, "", kExitUnknownDirective,
     "Unknown #command on line 2 of file M.RXS\n",
     {{"out.cmd", Header("M.RXS", "OUT.CMD") + StartMarker("M.RXS") + "say 1\r\n"}}, {}},
    // A file that stood there stays as it was.
    {"StopLeavesAnOlderFile",
     [] {
       WriteFile("m.rxs", "say 1\n#bogus\nsay 2\n");
       WriteFile("out.cmd", "old\n");
     },
     {"m.rxs", "out.cmd"}, "", kExitUnknownDirective,
     "Unknown #command on line 2 of file M.RXS\n"
     "ERROR: The output file \"OUT.CMD\" is left as it was\a\a\n\n",
     {{"out.cmd", "old\n"}}, {}},
    {"WriteErrorKeepsWhatWasWritten", [] { WriteFile("m.rxs", "say 1\n"); },
     {"m.rxs", "out.cmd"}, "", kExitWriteError, "ERROR: Write error on file \"OUT.CMD\"\a\a\n\n",
     {{"out.cmd", ""}}, {}, [] {}, false, 0, ENOSPC},
    // A file that cannot be flushed to the disk is not moved into place.
    {"FailedFlushToTheDiskLeavesAnOlderFile",
     [] {
       WriteFile("m.rxs", "say 1\n");
       WriteFile("out.cmd", "old\n");
     },
     {"m.rxs", "out.cmd"}, "", kExitCannotOpen,
     "ERROR: Cannot move the output into place as \"OUT.CMD\" (Input/output error)\a\a\n\n",
     {{"out.cmd", "old\n"}}, {}, [] {}, false, 0, 0, nullptr, EIO},
};

class OutputFileTest : public testing::TestWithParam<OutputCase> {
 protected:
  void SetUp() override {
    env_.source_date_epoch = "1000000000";
    open_files_ = OpenFileCount();
  }
  void TearDown() override {
    for (int fd : g_held) close(fd);
    g_held.clear();
    EXPECT_EQ(OpenFileCount(), open_files_);
  }

  ScratchDir dir_{"marloven_output"};
  RunEnvironment env_;
  int open_files_ = 0;
};

TEST_P(OutputFileTest, EndsAsDocumented) {
  const OutputCase& c = GetParam();
  if (c.needs_root && geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
  c.make();
  FaultyFileSystem files;
  if (c.creation_error != 0) files.FailCreation(c.creation_error);
  if (c.write_error != 0) files.FailWritesToNewFiles(c.write_error);
  if (c.while_writing) files.BeforeFirstWrite(c.while_writing);
  if (c.sync_error != 0) files.FailSync(c.sync_error);
  AcceptingChecker checker;
  RunSystem system;
  system.files = &files;
  system.checker = &checker;
  StringConsole console;
  RunState run(console, system);
  env_.marloven = c.marloven;
  EXPECT_EQ(RunMarloven(run, c.args, env_), c.code) << console.err();
  EXPECT_EQ(console.err(), c.err);
  for (const auto& [name, bytes] : c.files) EXPECT_EQ(ReadFile(name), bytes) << name;
  for (const std::string& name : c.absent) {
    EXPECT_FALSE(fs::exists(fs::symlink_status(name))) << name;
  }
  EXPECT_EQ(HiddenEntries(), std::vector<std::string>{});
  c.check();
}

INSTANTIATE_TEST_SUITE_P(Outputs, OutputFileTest, testing::ValuesIn(kOutputCases),
                         [](const auto& info) { return std::string(info.param.name); });

class OutputRunTest : public testing::Test {
 protected:
  OutputRunTest() { env_.source_date_epoch = "1000000000"; }
  ScratchDir dir_{"marloven_output"};
  RunEnvironment env_;
};

TEST_F(OutputRunTest, TwoRunsAtOnceEachWriteTheirWholeFile) {
  // The second run starts and ends while the first is writing; the second
  // output is the longer, so a shared file would keep its tail.
  WriteFile("first.rxs", "say 1\n");
  std::string second_source;
  for (int i = 0; i < 2000; ++i) second_source += "say 'second run, line " + std::to_string(i) + "'\n";
  WriteFile("second.rxs", second_source);
  std::string second_output = Header("SECOND.RXS", "OUT.CMD") + StartMarker("SECOND.RXS");
  for (int i = 0; i < 2000; ++i) {
    second_output += "say 'second run, line " + std::to_string(i) + "'\r\n";
  }
  second_output += EndMarker("SECOND.RXS", 2000);
  const std::string first_output =
      Header("FIRST.RXS", "OUT.CMD") + StartMarker("FIRST.RXS") + "say 1\r\n" + EndMarker("FIRST.RXS", 1);

  AcceptingChecker checker;
  std::string seen_between;
  FaultyFileSystem files;
  files.BeforeFirstWrite([&] {
    StringConsole console;
    RunSystem system;
    system.checker = &checker;
    RunState second(console, system);
    EXPECT_EQ(RunMarloven(second, {"second.rxs", "out.cmd"}, env_), kExitOk) << console.err();
    seen_between = ReadFile("out.cmd");
  });
  RunSystem system;
  system.files = &files;
  system.checker = &checker;
  StringConsole console;
  RunState first(console, system);
  EXPECT_EQ(RunMarloven(first, {"first.rxs", "out.cmd"}, env_), kExitOk) << console.err();
  EXPECT_TRUE(seen_between == second_output) << seen_between.size() << " bytes";
  // The last to finish wins, whole.
  EXPECT_EQ(ReadFile("out.cmd"), first_output);
  EXPECT_EQ(HiddenEntries(), std::vector<std::string>{});
}

// Every signal whose default action ends the process: the asked-for ends,
// the crashes, the limits and the real-time ones.
std::vector<int> TerminatingSignals() {
  std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGALRM,   SIGUSR1,
                              SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGSEGV,  SIGBUS,
                              SIGFPE,  SIGILL,  SIGABRT, SIGTRAP, SIGSYS,    SIGPWR,
                              SIGSTKFLT, SIGIO};
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back(sig);
  return signals;
}

// The output, the dependency file and the line map are each written to a
// new file beside the one they replace, named alike, closed on exec,
// flushed to the disk and given the replaced file's permissions; when the
// flush fails, the older file stays.
TEST_F(OutputRunTest, EveryReplacedFileFollowsOnePolicy) {
  for (bool flush_fails : {false, true}) {
    SCOPED_TRACE(flush_fails ? "flush fails" : "flush works");
    WriteFile("m.rxs", "say 1\n");
    for (const char* name : {"out.cmd", "out.d", "out.map"}) {
      WriteFile(name, "old\n");
      fs::permissions(name, static_cast<fs::perms>(0640));
    }
    std::vector<std::string> made;
    FaultyFileSystem files;
    files.OnCreate([&made](const std::string& path, int fd) {
      made.push_back(fs::path(path).filename().string());
      EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC) << path;
    });
    if (flush_fails) files.FailSync(EIO);
    AcceptingChecker checker;
    RunSystem system;
    system.files = &files;
    system.checker = &checker;
    StringConsole console;
    RunState run(console, system);
    env_.dependencies_output = "out.d";
    env_.line_map = "out.map";
    const int code = RunMarloven(run, {"m.rxs", "out.cmd"}, env_);
    ASSERT_EQ(made.size(), flush_fails ? 2u : 3u);
    const char* const stems[] = {".out.cmd.", ".out.map.", ".out.d."};
    for (size_t i = 0; i < made.size(); ++i) {
      EXPECT_TRUE(made[i].starts_with(stems[i])) << made[i];
      const std::string suffix = made[i].substr(std::string(stems[i]).size());
      EXPECT_EQ(suffix.size(), 8u) << made[i];
      EXPECT_EQ(suffix.find_first_not_of(
                    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"),
                std::string::npos)
          << made[i];
    }
    EXPECT_EQ(HiddenEntries(), std::vector<std::string>{});
    if (flush_fails) {
      EXPECT_EQ(code, kExitCannotOpen);
      EXPECT_EQ(console.err(),
                "ERROR: Cannot write the line map \"out.map\" (Input/output error)\a\a\n\n"
                "ERROR: The output file \"OUT.CMD\" is left as it was\a\a\n\n");
      for (const char* name : {"out.cmd", "out.d", "out.map"}) EXPECT_EQ(ReadFile(name), "old\n");
    } else {
      EXPECT_EQ(code, kExitOk) << console.err();
      EXPECT_EQ(files.syncs(), 3);
      // The output's write to the disk is started once, when it is
      // closed, before any of the flushes.
      EXPECT_EQ(files.write_backs(), 1);
      EXPECT_EQ(files.syncs_before_write_back(), 0);
      EXPECT_EQ(ReadFile("out.d"), "out.cmd: m.rxs\n");
      for (const char* name : {"out.cmd", "out.d", "out.map"}) {
        EXPECT_NE(ReadFile(name), "old\n") << name;
        EXPECT_EQ(static_cast<int>(fs::status(name).permissions()), 0640) << name;
      }
    }
  }
}

// Whether `sig`, sent by this process to itself, reaches it. Under
// qemu-user some real-time signals of the program are the emulator's own:
// it refuses to send them.
volatile sig_atomic_t g_probe_caught = 0;
extern "C" void CatchProbe(int) { g_probe_caught = 1; }
bool SignalReachesThisProcess(int sig) {
  struct sigaction catcher = {};
  catcher.sa_handler = CatchProbe;
  sigemptyset(&catcher.sa_mask);
  struct sigaction old;
  if (sigaction(sig, &catcher, &old) != 0) return false;
  g_probe_caught = 0;
  const bool sent = kill(getpid(), sig) == 0;
  sigaction(sig, &old, nullptr);
  return sent && g_probe_caught != 0;
}

// A run ended by each signal that ends a process.
class RunEndedBySignalTest : public OutputRunTest, public testing::WithParamInterface<int> {};

TEST_P(RunEndedBySignalTest, RunEndedBySignalLeavesNoTemporaryFile) {
  const int sig = GetParam();
  if (RunsEmulated() && !SignalReachesThisProcess(sig)) {
    GTEST_SKIP() << "qemu-user keeps signal " << sig << " for itself and cannot send it";
  }
  for (bool existed : {false, true}) {
    SCOPED_TRACE(existed ? "over an older output" : "new output");
    WriteFile("m.rxs", "say 1\n");
    if (existed) WriteFile("out.cmd", "old\n");
    EXPECT_EXIT(
        {
          InstallTerminationHandlers();
          FaultyFileSystem files;
          // The run is ended while it writes its file.
          files.BeforeFirstWrite([sig] { kill(getpid(), sig); });
          AcceptingChecker checker;
          RunSystem system;
          system.files = &files;
          system.checker = &checker;
          StringConsole console;
          RunState run(console, system);
          RunMarloven(run, {"m.rxs", "out.cmd"}, env_);
          _exit(0);
        },
        testing::KilledBySignal(sig), "");
    EXPECT_EQ(HiddenEntries(), std::vector<std::string>{});
    if (existed) {
      EXPECT_EQ(ReadFile("out.cmd"), "old\n");
    } else {
      EXPECT_FALSE(fs::exists("out.cmd"));
    }
    fs::remove("out.cmd");
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, RunEndedBySignalTest, testing::ValuesIn(TerminatingSignals()),
                         [](const auto& info) {
                           const char* name = sigabbrev_np(info.param);
                           return name != nullptr ? std::string(name)
                                                  : "Signal" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace marloven
