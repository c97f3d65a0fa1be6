// SPDX-License-Identifier: MIT
// The check's child process: its time limit, its end with the caller, and
// the name it gives the interpreter.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "syntax_check/rexx_check.h"
#include "tests/support/emulation.h"
#include "tests/support/rexx_check_support.h"
#include "tests/support/stand_in_checkers.h"

#ifndef MARLOVEN_TEST_MARK_LIBRARY
#error "MARLOVEN_TEST_MARK_LIBRARY: the native library of tests/support/native_mark.c"
#endif

namespace marloven {
namespace {

TEST(CheckProcessTest, TimeLimitKillsAHangingCheck) {
  ProgramDir dir;
  RexxCheckRequest request;
  request.program = dir.Write("valid.cmd", "say 'a'\n");
  request.timeout_seconds = 1;
  RexxCheckOutcome outcome = CheckRexxProgram(HangingRequest(request));
  EXPECT_FALSE(outcome.accepted);
  EXPECT_TRUE(outcome.timed_out);
  EXPECT_EQ(outcome.rc, kRexxCrashRc);
  EXPECT_EQ(outcome.crash_signal, 0);
  EXPECT_EQ(outcome.start_error, "");
}

TEST(CheckProcessTest, TimeLimitLeavesAQuickCheckAlone) {
  ProgramDir dir;
  RexxCheckRequest request;
  request.program = dir.Write("bad.cmd", "say 'a\n");
  request.timeout_seconds = 60;
  RexxCheckOutcome outcome = CheckRexxProgram(request);
  EXPECT_FALSE(outcome.timed_out);
  EXPECT_EQ(outcome.rc, -6);
  EXPECT_EQ(outcome.report.line, 1);
}

// The processes whose parent is `parent`.
std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return children;
  while (dirent* entry = readdir(proc)) {
    pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    // Any process may end while its status is read: an error then just
    // leaves it out (an ifstream would throw from the read instead).
    const std::string stat_path = "/proc/" + std::to_string(pid) + "/stat";
    int fd = open(stat_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char buffer[1024];
    ssize_t size = read(fd, buffer, sizeof buffer - 1);
    close(fd);
    if (size <= 0) continue;
    const std::string stat(buffer, static_cast<size_t>(size));
    // "PID (NAME) STATE PPID ...", where NAME may hold anything.
    size_t end_of_name = stat.rfind(')');
    if (end_of_name == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    if (std::sscanf(stat.c_str() + end_of_name + 1, " %c %d", &state, &ppid) == 2 &&
        ppid == parent) {
      children.push_back(pid);
    }
  }
  closedir(proc);
  return children;
}

// Whether `pid` has its standard input on /dev/null, as the check's child
// has once it is set up (and bound to die with its parent).
bool IsSetUp(pid_t pid) {
  char target[64] = {};
  std::string link = "/proc/" + std::to_string(pid) + "/fd/0";
  return readlink(link.c_str(), target, sizeof target - 1) > 0 &&
         std::strcmp(target, "/dev/null") == 0;
}

// Waits (up to 10 s, so that a fault fails the test instead of hanging it)
// for child `pid` to end; returns its status, or -1 when it did not end.
int WaitUpToTenSeconds(pid_t pid) {
  for (int tries = 0; tries < 1000; ++tries) {
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return status;
    if (done < 0) return -1;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

class CheckChildEndsWithCallerTest : public testing::TestWithParam<int> {};

// Whatever ends the caller, a stop from the console or a kill, ends the
// check's child too: it is never left behind, stuck in an interpreter.
TEST_P(CheckChildEndsWithCallerTest, ChildIsKilled) {
  if (RunsEmulated()) {
    GTEST_SKIP() << "qemu-user makes no process a subreaper, and the processes' /proc state "
                    "is the emulator's";
  }
  const int signal_number = GetParam();
  ProgramDir dir;
  const std::string program = dir.Write("valid.cmd", "say 'a'\n");
  // Orphans of this test's processes become its own children, to be waited for.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  pid_t caller = fork();
  ASSERT_GE(caller, 0);
  if (caller == 0) {
    RexxCheckRequest request;
    request.program = program;
    CheckRexxProgram(HangingRequest(request));
    _exit(0);
  }
  pid_t checker = 0;
  for (int tries = 0; tries < 1000 && checker == 0; ++tries) {
    std::vector<pid_t> children = ChildrenOf(caller);
    if (!children.empty() && IsSetUp(children[0])) {
      checker = children[0];
    } else {
      usleep(10000);
    }
  }
  EXPECT_NE(checker, 0) << "the check's child did not start";
  kill(caller, signal_number);
  int caller_status = WaitUpToTenSeconds(caller);
  EXPECT_TRUE(WIFSIGNALED(caller_status));
  EXPECT_EQ(WTERMSIG(caller_status), signal_number);
  if (checker != 0) {
    int checker_status = WaitUpToTenSeconds(checker);
    EXPECT_NE(checker_status, -1) << "the check's child outlived its caller";
    EXPECT_TRUE(WIFSIGNALED(checker_status));
    EXPECT_EQ(WTERMSIG(checker_status), SIGKILL);
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

INSTANTIATE_TEST_SUITE_P(Platform, CheckChildEndsWithCallerTest,
                         testing::Values(SIGINT, SIGTERM, SIGHUP, SIGKILL),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// A name relative to the current folder reaches the interpreter made
// absolute, so that its messages name the file in full.
TEST(CheckProgramNameTest, RelativeNameIsMadeAbsolute) {
  ProgramDir dir;
  dir.Write("bad.cmd", "say 'a'\nsay 'b\n");
  int saved = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(chdir(dir.PathOf("").c_str()), 0);
  RexxCheckRequest request;
  request.program = "bad.cmd";
  RexxCheckOutcome outcome = CheckRexxProgram(request);
  EXPECT_EQ(fchdir(saved), 0);
  close(saved);
  EXPECT_EQ(outcome.messages, "Error 6 running \"" + dir.PathOf("bad.cmd") +
                                  "\", line 2: Unmatched \"/*\" or quote\n"
                                  "Error 6.2: Unmatched single quote (')\n");
  EXPECT_EQ(outcome.report.line, 2);
}

TEST(CheckProgramNameTest, CurrentFolderDeeperThanPathMax) {
  ProgramDir dir;
  DeepCurrentFolder deep(dir.PathOf(""));
  char name[PATH_MAX];
  ASSERT_EQ(getcwd(name, sizeof name), nullptr) << "the folder is not deep enough";
  WriteFileHere("valid.cmd", "say 'a'\n");
  ASSERT_EQ(mkdir("sub", 0700), 0);
  WriteFileHere("sub/bad.cmd", "say 'a'\nsay 'b\n");

  RexxCheckRequest request;
  request.program = "valid.cmd";
  EXPECT_TRUE(CheckRexxProgram(request).accepted);

  request.program = "sub/bad.cmd";
  RexxCheckOutcome outcome = CheckRexxProgram(request);
  EXPECT_EQ(outcome.rc, -6);
  // Regina names a program it cannot make absolute as "".
  EXPECT_EQ(outcome.messages,
            "Error 6 running \"\", line 2: Unmatched \"/*\" or quote\n"
            "Error 6.2: Unmatched single quote (')\n");
  EXPECT_EQ(outcome.report.line, 2);
}

// Needs no ooRexx: the library is not there, or is not ooRexx's.
TEST(OoRexxStartTest, LibraryThatCannotBeLoaded) {
  ProgramDir dir;
  const std::string program = dir.Write("valid.cmd", "say 'a'\n");
  RexxCheckRequest request;
  request.interpreter = RexxInterpreter::kOoRexx;
  request.program = program;

  request.library = dir.PathOf("missing/librexx.so.4");
  RexxCheckOutcome missing = CheckRexxProgram(request);
  EXPECT_FALSE(missing.accepted);
  EXPECT_EQ(missing.rc, kRexxCrashRc);
  EXPECT_EQ(missing.start_error, "the library \"" + request.library + "\" cannot be loaded (" +
                                     request.library +
                                     ": cannot open shared object file: No such file or directory)");

  // A library, but not ooRexx's.
  request.library = MARLOVEN_TEST_MARK_LIBRARY;
  RexxCheckOutcome other = CheckRexxProgram(request);
  EXPECT_FALSE(other.accepted);
  EXPECT_EQ(other.start_error,
            "the library \"" + request.library + "\" has no RexxRegisterExitExe");
}

}  // namespace
}  // namespace marloven
