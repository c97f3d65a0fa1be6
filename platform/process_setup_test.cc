// SPDX-License-Identifier: MIT
#include "platform/process_setup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "tests/support/scratch_dir.h"

namespace marloven {
namespace {

// Runs `body` in a forked child, so that what it does to descriptors,
// signals and limits stays out of the test process. The child's result
// is its exit code: 0 for success, else the number of the failed step.
// Returns the wait status.
int InChild(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

std::string Describe(int status) {
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "failed at step " + std::to_string(WEXITSTATUS(status));
}

struct ClosedStreamsCase {
  const char* name;
  bool closed[3];
};

constexpr ClosedStreamsCase kClosedStreamsCases[] = {
    {"Stdin", {true, false, false}},
    {"Stdout", {false, true, false}},
    {"Stderr", {false, false, true}},
    {"StdoutAndStderr", {false, true, true}},
    {"All", {true, true, true}},
};

class ClosedStreamsTest : public testing::TestWithParam<ClosedStreamsCase> {
 protected:
  ScratchDir dir_{"marloven_streams"};
};

TEST_P(ClosedStreamsTest, NoFileOpenedLaterTakesTheirPlace) {
  const ClosedStreamsCase& c = GetParam();
  int status = InChild([&c] {
    for (int fd = 0; fd <= 2; ++fd) {
      if (c.closed[fd]) close(fd);
    }
    std::string error;
    if (!OpenClosedStandardStreams(&error)) return 1;
    for (int fd = 0; fd <= 2; ++fd) {
      struct stat st;
      if (fstat(fd, &st) != 0) return 2;
      // A stream that was closed is now the null device; one that was
      // open is left as it was.
      if (c.closed[fd] && !S_ISCHR(st.st_mode)) return 3;
    }
    int file = open("out.cmd", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file <= 2) return 4;
    return 0;
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Describe(status);
}

INSTANTIATE_TEST_SUITE_P(Platform, ClosedStreamsTest, testing::ValuesIn(kClosedStreamsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WriteSignalsTest, ABrokenPipeAndAFileSizeLimitMakeWritesFail) {
  ScratchDir dir("marloven_signals");
  int status = InChild([] {
    IgnoreWriteSignals();
    int ends[2];
    if (pipe(ends) != 0) return 1;
    close(ends[0]);
    if (write(ends[1], "x", 1) != -1 || errno != EPIPE) return 2;

    struct rlimit limit = {10, 10};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
    int file = open("big", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file < 0) return 4;
    // The part below the limit is written, the rest refused.
    if (write(file, "0123456789ABCDEF", 16) != 10) return 5;
    if (write(file, "G", 1) != -1 || errno != EFBIG) return 6;
    return 0;
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Describe(status);
}

}  // namespace
}  // namespace marloven
