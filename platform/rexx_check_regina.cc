// SPDX-License-Identifier: MIT
// Tokenise-only check of a REXX program with the Regina interpreter.
//
// Regina ignores the "//T" (tokenise only) option and would run the program,
// and running a user's program during a build is not acceptable. Regina calls
// the RXINI system exit once the whole program has been tokenised and just
// before its first clause would run, so that exit is where the check ends:
// it reports "accepted" to the parent and ends the child process on the
// spot. Halting the program from there (RexxSetHalt) would also stop it
// before its first clause, but leaves the decision to the interpreter;
// ending the process leaves no clause any way to run.
//
// The interpreter is old C code and may crash on odd input, so it runs in a
// forked child that streams what it learns to the parent through a pipe.
#define INCL_RXSYSEXIT
#include <rexxsaa.h>

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "platform/rexx_check.h"

namespace marloven {
namespace {

// Records the child sends through the pipe: a tag byte, then the payload.
constexpr char kRecordMessage = 'M';   // uint32 length, then that many bytes
constexpr char kRecordAccepted = 'A';  // no payload
constexpr char kRecordResult = 'R';    // int64: RexxStart's result

// Exit statuses of the child.
constexpr int kChildReported = 0;
constexpr int kChildSetupFailed = 3;
constexpr int kChildOutOfMemory = 4;

constexpr char kExitName[] = "MARLOVEN_TOKENISE";

// The child's end of the pipe; only ever set in the child.
int g_report_fd = -1;

// Writes all of `data` to `fd`. In the child a failed write means the parent
// is gone, so there is no one left to report to.
void WriteAllOrExit(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) _exit(kChildSetupFailed);
    p += n;
    size -= static_cast<size_t>(n);
  }
}

void SendMessage(const char* text, size_t size) {
  // A single message never comes near 4 GiB; clip rather than mis-frame.
  uint32_t length = size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
  WriteAllOrExit(g_report_fd, &kRecordMessage, 1);
  WriteAllOrExit(g_report_fd, &length, sizeof length);
  WriteAllOrExit(g_report_fd, text, length);
}

void SendTag(char tag) { WriteAllOrExit(g_report_fd, &tag, 1); }

void SendResult(int64_t rc) {
  SendTag(kRecordResult);
  WriteAllOrExit(g_report_fd, &rc, sizeof rc);
}

extern "C" LONG APIENTRY MarlovenTokeniseExit(LONG function, LONG subfunction, PEXIT parameters) {
  if (function == RXINI) {
    // The whole program has been tokenised and no clause has run yet.
    SendTag(kRecordAccepted);
    _exit(kChildReported);
  }
  if (function == RXSIO) {
    switch (subfunction) {
      case RXSIOSAY:
      case RXSIOTRC: {
        // Both parameter blocks are a single RXSTRING.
        const RXSTRING& text = reinterpret_cast<RXSIOSAY_PARM*>(parameters)->rxsio_string;
        std::string line(text.strptr ? text.strptr : "", text.strptr ? text.strlength : 0);
        line += '\n';
        SendMessage(line.data(), line.size());
        return RXEXIT_HANDLED;
      }
      case RXSIOTRD:
      case RXSIODTR: {
        // Reads get an empty line at once: nothing may wait for a keyboard.
        RXSTRING& answer = reinterpret_cast<RXSIOTRD_PARM*>(parameters)->rxsiotrd_retc;
        answer.strlength = 0;
        return RXEXIT_HANDLED;
      }
      default:
        break;
    }
  }
  return RXEXIT_NOT_HANDLED;
}

// Gives the child default signal handling (keeping what the parent ignores,
// but never its handlers), so that a crash ends the child on the signal, and
// unblocks all signals.
void ResetSignalsInChild() {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig == SIGKILL || sig == SIGSTOP) continue;
    struct sigaction current;
    if (sigaction(sig, nullptr, &current) != 0) continue;
    bool fault = sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL ||
                 sig == SIGABRT || sig == SIGPIPE;
    bool ignored = !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN;
    if (ignored && !fault) continue;
    struct sigaction plain;
    std::memset(&plain, 0, sizeof plain);
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(sig, &plain, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// The child: runs the interpreter and reports through `report_fd`. Never
// returns.
[[noreturn]] void RunChild(const std::string& absolute_path, RexxCheckFault fault,
                           int report_fd) {
  g_report_fd = report_fd;
  ResetSignalsInChild();

  // The child must never write to the caller's console or read its keyboard.
  int null_fd = open("/dev/null", O_RDWR);
  if (null_fd < 0) _exit(kChildSetupFailed);
  for (int fd = 0; fd <= 2; ++fd) {
    if (dup2(null_fd, fd) < 0) _exit(kChildSetupFailed);
  }
  if (null_fd > 2) close(null_fd);

  if (fault == RexxCheckFault::kCrashInterpreter) {
    raise(SIGSEGV);
    _exit(kChildSetupFailed);
  }

  if (RexxRegisterExitExe(kExitName, MarlovenTokeniseExit, nullptr) != RXEXIT_OK) {
    _exit(kChildSetupFailed);
  }
  char exit_name[sizeof kExitName];
  std::memcpy(exit_name, kExitName, sizeof kExitName);
  RXSYSEXIT exits[] = {
      {exit_name, RXINI},
      {exit_name, RXSIO},
      {nullptr, RXENDLST},
  };

  char tokenise_only[] = "//T";
  RXSTRING argument;
  MAKERXSTRING(argument, tokenise_only, 3);
  char result_buffer[RXAUTOBUFLEN];
  RXSTRING result;
  MAKERXSTRING(result, result_buffer, sizeof result_buffer);
  SHORT return_code = 0;

  APIRET started = RexxStart(1, &argument, absolute_path.c_str(), nullptr, "CMD", RXCOMMAND,
                             exits, &return_code, &result);
  // Only reached when the RXINI exit was not: the program was rejected.
  // APIRET is unsigned; Regina's error results are negative numbers in it.
  SendResult(static_cast<int64_t>(static_cast<LONG>(started)));
  _exit(kChildReported);
}

bool ReadExact(const std::string& data, size_t* pos, void* out, size_t size) {
  if (data.size() - *pos < size) return false;
  std::memcpy(out, data.data() + *pos, size);
  *pos += size;
  return true;
}

// Decodes the child's records into *outcome. Returns whether the child
// reported an end (accepted or a result) in well-formed records.
bool DecodeReport(const std::string& data, RexxCheckOutcome* outcome) {
  size_t pos = 0;
  bool ended = false;
  while (pos < data.size()) {
    char tag = data[pos++];
    if (tag == kRecordMessage) {
      uint32_t length = 0;
      if (!ReadExact(data, &pos, &length, sizeof length)) return false;
      if (data.size() - pos < length) return false;
      outcome->messages.append(data, pos, length);
      pos += length;
    } else if (tag == kRecordAccepted) {
      outcome->accepted = true;
      outcome->rc = 0;
      ended = true;
    } else if (tag == kRecordResult) {
      int64_t rc = 0;
      if (!ReadExact(data, &pos, &rc, sizeof rc)) return false;
      if (!outcome->accepted) outcome->rc = static_cast<long>(rc);
      ended = true;
    } else {
      return false;
    }
  }
  return ended;
}

RexxCheckOutcome Failure(std::string messages, const std::string& reason) {
  RexxCheckOutcome outcome;
  outcome.accepted = false;
  outcome.rc = kRexxCrashRc;
  outcome.messages = std::move(messages);
  outcome.messages += reason;
  outcome.messages += '\n';
  return outcome;
}

}  // namespace

RexxCheckOutcome TokeniseRexxProgram(const std::string& absolute_path, RexxCheckFault fault) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    return Failure("", std::string("Cannot start the REXX check: ") + std::strerror(errno));
  }
  pid_t child = fork();
  if (child < 0) {
    int error = errno;
    close(fds[0]);
    close(fds[1]);
    return Failure("", std::string("Cannot start the REXX check: ") + std::strerror(error));
  }
  if (child == 0) {
    close(fds[0]);
    // Whatever happens in the child, it never returns into the caller's
    // code: that would go on with a second copy of the caller's run.
    try {
      RunChild(absolute_path, fault, fds[1]);
    } catch (const std::bad_alloc&) {
      _exit(kChildOutOfMemory);
    } catch (...) {
    }
    _exit(kChildSetupFailed);
  }
  close(fds[1]);

  // Read to the end before waiting, so that a child with much to say never
  // blocks on a full pipe while the parent waits for it.
  std::string report;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    report.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);

  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  int wait_error = errno;

  RexxCheckOutcome outcome;
  bool ended = DecodeReport(report, &outcome);
  // Reaching RXINI is what counts, whatever happened to the child after it.
  if (outcome.accepted) return outcome;
  if (waited < 0) {
    return Failure(outcome.messages,
                   std::string("Cannot wait for the REXX check: ") + std::strerror(wait_error));
  }
  if (WIFSIGNALED(status)) {
    outcome.rc = kRexxCrashRc;
    outcome.crash_signal = WTERMSIG(status);
    return outcome;
  }
  // Out of memory is one error, in the child as here.
  if (WIFEXITED(status) && WEXITSTATUS(status) == kChildOutOfMemory) throw std::bad_alloc();
  if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != kChildReported) {
    std::string reason = "The REXX interpreter ended without a result";
    if (WIFEXITED(status)) reason += " (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
    return Failure(outcome.messages, reason);
  }
  return outcome;
}

namespace {

class ReginaChecker : public SyntaxChecker {
 public:
  RexxCheckOutcome Check(const std::string& absolute_path) override {
    return TokeniseRexxProgram(absolute_path);
  }
};

}  // namespace

SyntaxChecker& ReginaSyntaxChecker() {
  static ReginaChecker checker;
  return checker;
}

}  // namespace marloven
