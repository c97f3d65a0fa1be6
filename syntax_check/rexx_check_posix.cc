// SPDX-License-Identifier: MIT
// The check's child process: started, bounded in time, and read.
//
// The interpreter is old C code and may crash or hang on odd input, so it
// runs in a forked child that streams what it learns to the parent through
// a pipe. Regina runs in the child itself (the tool is linked with it);
// for ooRexx the child starts the helper program marloven-oorexx-check,
// because one process must not hold both interpreters.
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "platform/process_setup.h"
#include "platform/termination.h"
#include "syntax_check/rexx_check.h"
#include "syntax_check/rexx_check_child.h"
#include "syntax_check/rexx_check_report.h"

#ifndef MARLOVEN_OOREXX_HELPER
#error "MARLOVEN_OOREXX_HELPER: the helper's path relative to the tool's folder"
#endif

namespace marloven {
namespace {

// The helper reads its report descriptor from this number, and the
// program's text, when it is given one, from the next.
constexpr int kHelperReportFd = 3;
constexpr int kHelperProgramFd = 4;

// Where and under which name the child hands the program to the interpreter.
struct ProgramName {
  std::string folder;  // the child changes into it first, when not empty
  std::string name;
};

bool CurrentFolder(std::string* folder) {
  std::string buffer(256, '\0');
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return false;
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::strlen(buffer.c_str()));
  *folder = std::move(buffer);
  return true;
}

// Both interpreters name the program in their messages as they were given
// it, so they get an absolute name. When that name would be longer than
// the system opens (the current folder is deeper than PATH_MAX, and getcwd
// fails or gives a name too long to use), the child changes into the
// program's folder instead: Regina then takes "./NAME", while ooRexx,
// which makes every relative name absolute through the current folder's
// name, gets the name through the kernel's link to that folder.
ProgramName NameForInterpreter(const RexxCheckRequest& request) {
  const std::string& program = request.program;
  if (!program.empty() && program[0] == '/') return {"", program};
  std::string folder;
  if (CurrentFolder(&folder)) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    if (folder.size() + program.size() < PATH_MAX) return {"", folder + program};
  }
  const size_t slash = program.rfind('/');
  ProgramName name;
  name.folder = slash == std::string::npos ? "." : program.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? program : program.substr(slash + 1);
  name.name = (request.interpreter == RexxInterpreter::kRegina ? "./" : "/proc/self/cwd/") + base;
  return name;
}

// The helper program, found relative to the running executable, or "" when
// the executable's own path cannot be read.
std::string OoRexxHelperPath() {
  std::string self(4096, '\0');
  ssize_t n = readlink("/proc/self/exe", self.data(), self.size());
  if (n <= 0 || static_cast<size_t>(n) >= self.size()) return "";
  self.resize(static_cast<size_t>(n));
  self.erase(self.rfind('/') + 1);
  return self + MARLOVEN_OOREXX_HELPER;
}

// Starts the ooRexx helper with the report pipe on its descriptor 3.
// Returns only when it cannot be started.
void ExecOoRexxHelper(const RexxCheckRequest& request, const ProgramName& name,
                      const std::string& helper, int report_fd, int program_fd,
                      CheckReportWriter& report) {
  if (helper.empty()) {
    report.StartError("cannot find the ooRexx check program (/proc/self/exe unreadable)");
    return;
  }
  // The report pipe was made above the standard streams, and the child
  // moved the program's descriptor above both numbers.
  if (report_fd == kHelperReportFd) {
    fcntl(report_fd, F_SETFD, 0);
  } else if (dup2(report_fd, kHelperReportFd) < 0) {
    report.StartError(std::string("cannot pass the report pipe on: ") + std::strerror(errno));
    return;
  }
  if (program_fd >= 0 && dup2(program_fd, kHelperProgramFd) < 0) {
    report.StartError(std::string("cannot pass the program on: ") + std::strerror(errno));
    return;
  }
  char* const argv[] = {const_cast<char*>(helper.c_str()),
                        const_cast<char*>(request.library.c_str()),
                        const_cast<char*>(name.name.c_str()), nullptr};
  execv(helper.c_str(), argv);
  report.StartError("cannot start the ooRexx check program \"" + helper +
                    "\": " + std::strerror(errno));
}

// The interpreter does not check every memory request it makes: one that
// fails makes it crash. A crash that comes when not even this much more
// address space can be had is the child running out of memory.
constexpr size_t kCrashProbeBytes = size_t{1} << 20;
alignas(16) char g_crash_stack[1 << 16];

extern "C" void OnChildCrash(int sig) {
  void* probe = mmap(nullptr, kCrashProbeBytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (probe == MAP_FAILED) _exit(kCheckChildOutOfMemory);
  munmap(probe, kCrashProbeBytes);
  // Any other crash ends the child by its signal, which is delivered
  // again, without a handler, as this one returns.
  RestoreDefaultAction(sig);
  raise(sig);
}

// In the child, once its signals are reset: tells a crash for want of
// memory from any other. The handler runs on a stack of its own, as the
// stack may be what could not grow.
void WatchForOutOfMemoryCrash() {
  stack_t stack;
  stack.ss_sp = g_crash_stack;
  stack.ss_size = sizeof g_crash_stack;
  stack.ss_flags = 0;
  if (sigaltstack(&stack, nullptr) != 0) return;
  struct sigaction handler;
  std::memset(&handler, 0, sizeof handler);
  handler.sa_handler = OnChildCrash;
  handler.sa_flags = SA_ONSTACK;
  sigemptyset(&handler.sa_mask);
  for (int sig : {SIGSEGV, SIGBUS, SIGABRT}) sigaction(sig, &handler, nullptr);
}

// The child: runs the interpreter and reports through `report_fd`. Never
// returns.
[[noreturn]] void RunChild(const RexxCheckRequest& request,
                           const ProgramName& name, const std::string& helper, pid_t parent,
                           int report_fd) {
  // The child must not outlive the run, however the run ends.
  if (!DieWithParent(parent)) _exit(kCheckChildFailed);
  ResetSignalsInChild();
  WatchForOutOfMemoryCrash();
  CheckReportWriter report(report_fd);

  // The child must never write to the caller's console or read its keyboard.
  int null_fd = open("/dev/null", O_RDWR);
  if (null_fd < 0) _exit(kCheckChildFailed);
  for (int fd = 0; fd <= 2; ++fd) {
    if (dup2(null_fd, fd) < 0) _exit(kCheckChildFailed);
  }
  if (null_fd > 2) close(null_fd);

  if (!name.folder.empty() && chdir(name.folder.c_str()) != 0) {
    report.StartError("cannot change into the folder \"" + name.folder +
                      "\": " + std::strerror(errno));
    _exit(kCheckChildReported);
  }
  const int program_fd = request.program_descriptor;
  if (request.interpreter == RexxInterpreter::kRegina) {
    RunReginaCheck(name.name.c_str(), program_fd, report);
  }
  int moved_fd = -1;
  if (program_fd >= 0) {
    // Above the numbers the helper's descriptors get.
    moved_fd = fcntl(program_fd, F_DUPFD_CLOEXEC, kHelperProgramFd + 1);
    if (moved_fd < 0) {
      report.StartError(std::string("cannot pass the program on: ") + std::strerror(errno));
      _exit(kCheckChildReported);
    }
  }
  ExecOoRexxHelper(request, name, helper, report_fd, moved_fd, report);
  _exit(kCheckChildReported);
}

int64_t MonotonicMilliseconds() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Reads the child's records until its last one, the end of the pipe, or
// the deadline (milliseconds; 0 for none). Returns false when the deadline
// passed first.
bool ReadReport(int fd, int64_t deadline, CheckReportReader* reader) {
  char buffer[4096];
  while (!reader->ended()) {
    int wait = -1;
    if (deadline != 0) {
      int64_t left = deadline - MonotonicMilliseconds();
      if (left <= 0) return false;
      wait = static_cast<int>(left);
    }
    struct pollfd readable = {fd, POLLIN, 0};
    int ready = poll(&readable, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) continue;
    if (ready < 0) return true;
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;
    if (!reader->Feed(std::string_view(buffer, static_cast<size_t>(n)))) return true;
  }
  return true;
}

// The check could not be carried out: `reason` is added to what the
// interpreter said.
RexxCheckOutcome Failure(RexxCheckOutcome outcome, const std::string& reason) {
  outcome.accepted = false;
  outcome.rc = kRexxCrashRc;
  outcome.messages += reason;
  outcome.messages += '\n';
  return outcome;
}

}  // namespace

RexxCheckOutcome CheckRexxProgram(const RexxCheckRequest& request) {
  const ProgramName name = NameForInterpreter(request);
  const std::string helper =
      request.interpreter == RexxInterpreter::kOoRexx ? OoRexxHelperPath() : "";
  const int64_t deadline = request.timeout_seconds > 0
                               ? MonotonicMilliseconds() + int64_t{request.timeout_seconds} * 1000
                               : 0;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    return Failure({}, std::string("Cannot start the REXX check: ") + std::strerror(errno));
  }
  const pid_t parent = getpid();
  // Blocked until the child has given every signal its default action.
  sigset_t mask;
  BlockAllSignals(&mask);
  pid_t child = fork();
  if (child != 0) RestoreSignalMask(mask);
  if (child < 0) {
    int error = errno;
    close(fds[0]);
    close(fds[1]);
    if (error == ENOMEM) throw std::bad_alloc();
    return Failure({}, std::string("Cannot start the REXX check: ") + std::strerror(error));
  }
  if (child == 0) {
    close(fds[0]);
    // Whatever happens in the child, it never returns into the caller's
    // code: that would go on with a second copy of the caller's run.
    try {
      RunChild(request, name, helper, parent, fds[1]);
    } catch (const std::bad_alloc&) {
      _exit(kCheckChildOutOfMemory);
    } catch (...) {
    }
    _exit(kCheckChildFailed);
  }
  close(fds[1]);

  // Read to the last record before waiting, so that a child with much to
  // say never blocks on a full pipe while the parent waits for it. The
  // last record, not the end of the pipe: a process the interpreter
  // started may hold the pipe open.
  CheckReportReader reader;
  const bool in_time = ReadReport(fds[0], deadline, &reader);
  close(fds[0]);
  if (!in_time) kill(child, SIGKILL);

  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  int wait_error = errno;

  const CheckReport& report = reader.report();
  RexxCheckOutcome outcome;
  outcome.messages = report.messages;
  outcome.report = ReadRexxErrorText(outcome.messages, name.name);
  // Reaching the end of tokenising is what counts, whatever happened to
  // the child after it.
  if (report.accepted) {
    outcome.accepted = true;
    return outcome;
  }
  outcome.rc = kRexxCrashRc;
  if (!in_time) {
    outcome.timed_out = true;
    return outcome;
  }
  if (!report.start_error.empty()) {
    outcome.start_error = report.start_error;
    return outcome;
  }
  if (waited < 0) {
    return Failure(outcome,
                   std::string("Cannot wait for the REXX check: ") + std::strerror(wait_error));
  }
  if (WIFSIGNALED(status)) {
    outcome.crash_signal = WTERMSIG(status);
    return outcome;
  }
  // Out of memory is one error, in the child as here.
  if (WIFEXITED(status) && WEXITSTATUS(status) == kCheckChildOutOfMemory) throw std::bad_alloc();
  if (!report.ended || !WIFEXITED(status) || WEXITSTATUS(status) != kCheckChildReported) {
    std::string reason = "The REXX interpreter ended without a result";
    if (WIFEXITED(status)) reason += " (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
    return Failure(outcome, reason);
  }
  outcome.rc = static_cast<long>(report.rc);
  return outcome;
}

namespace {

class SystemChecker : public SyntaxChecker {
 public:
  RexxCheckOutcome Check(const RexxCheckRequest& request) override {
    return CheckRexxProgram(request);
  }
};

}  // namespace

SyntaxChecker& SystemSyntaxChecker() {
  static SystemChecker checker;
  return checker;
}

}  // namespace marloven
