// SPDX-License-Identifier: MIT
// marloven-oorexx-check LIBRARY PROGRAM: has Open Object Rexx tokenise and
// translate PROGRAM, without running any of it, and reports the outcome in
// the records of syntax_check/rexx_check_report.h on descriptor 3. When
// descriptor 4 is open, it holds the program's text, which the interpreter
// reads in place of the file PROGRAM names, naming it PROGRAM still.
//
// This is a program of its own because one process must not hold two REXX
// interpreters: Regina's and ooRexx's libraries export functions of the
// same names (RexxStart, RexxAllocateMemory, ...), and ooRexx's calls bind
// to Regina's ones in a process that has Regina loaded. The tool itself is
// linked with Regina; this helper is linked with neither and loads the
// ooRexx library it is given. The check's forked child has set up its
// streams, signals and folder before it started this program.
//
// RexxTranslateProgram only translates: it calls no exit but session I/O,
// and runs nothing, also not the directives (::class, ::requires, native
// libraries) that RexxStart would run before its first clause.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "syntax_check/oorexx_api.h"
#include "syntax_check/program_on_descriptor.h"
#include "syntax_check/rexx_check_report.h"

namespace marloven {
namespace {

constexpr int kReportFd = 3;
constexpr int kProgramFd = 4;

constexpr char kExitName[] = "MARLOVEN_CHECK";

// The exit handler gets no user pointer, so the writer it reports to is a
// global of this small program.
CheckReportWriter g_report(kReportFd);

extern "C" int MarlovenOoRexxExit(int function, int subfunction, char* parameters) {
  if (function != oorexx::kExitSessionIo) return oorexx::kExitNotHandled;
  switch (subfunction) {
    case oorexx::kSioSay:
    case oorexx::kSioTrace: {
      const oorexx::ConstRxString& text =
          reinterpret_cast<oorexx::SioTraceParm*>(parameters)->rxsio_string;
      std::string line(text.strptr ? text.strptr : "", text.strptr ? text.strlength : 0);
      line += '\n';
      g_report.Message(line);
      return oorexx::kExitHandled;
    }
    case oorexx::kSioRead:
    case oorexx::kSioDebugRead:
      // Nothing may wait for a keyboard.
      reinterpret_cast<oorexx::SioReadParm*>(parameters)->rxsiotrd_retc.strlength = 0;
      return oorexx::kExitHandled;
    default:
      return oorexx::kExitNotHandled;
  }
}

// Looks up `name` in `library`; reports a start error and ends when it is
// missing.
void* SymbolOrExit(void* library, const char* library_name, const char* name) {
  dlerror();
  void* symbol = dlsym(library, name);
  if (symbol == nullptr) {
    g_report.StartError(std::string("the library \"") + library_name + "\" has no " + name);
    _exit(kCheckChildReported);
  }
  return symbol;
}

[[noreturn]] void Check(const char* library_name, const char* program) {
  void* library = dlopen(library_name, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    g_report.StartError(std::string("the library \"") + library_name + "\" cannot be loaded (" +
                        (reason ? reason : "no reason given") + ")");
    _exit(kCheckChildReported);
  }
  auto* register_exit = reinterpret_cast<oorexx::RegisterExitExe*>(
      SymbolOrExit(library, library_name, "RexxRegisterExitExe"));
  auto* translate = reinterpret_cast<oorexx::TranslateProgram*>(
      SymbolOrExit(library, library_name, "RexxTranslateProgram"));

  int registered = register_exit(kExitName, reinterpret_cast<void*>(MarlovenOoRexxExit), nullptr);
  if (registered != oorexx::kApiOk && registered != oorexx::kExitDuplicate) {
    g_report.StartError("ooRexx refused the exit handler (RexxRegisterExitExe returned " +
                        std::to_string(registered) + "; is its rxapi program missing?)");
    _exit(kCheckChildReported);
  }
  oorexx::SysExit exits[] = {
      {kExitName, oorexx::kExitSessionIo},
      {nullptr, oorexx::kExitEndOfList},
  };
  int rc = translate(program, nullptr, exits);
  if (rc == 0) {
    g_report.Accepted();
  } else {
    g_report.Result(static_cast<int64_t>(rc));
  }
  // No destructors, no library clean-up: the process has said all it has
  // to say, and the interpreter's own shutdown may take long.
  _exit(kCheckChildReported);
}

}  // namespace
}  // namespace marloven

// Stand-ins for the C library's calls that the ooRexx library reads and
// finds a program through. The helper exports them, so that the library's
// calls bind to them: the program's name then reaches the text on
// descriptor 4 (through the kernel's link to it), however the name's own
// file has changed; every other name goes on as it is.
extern "C" {

int open(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(rest, mode_t) : 0;
  va_end(rest);
  static auto* real = marloven::Next<int(const char*, int, ...)>("open");
  return real(marloven::Redirected(path), flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(rest, mode_t) : 0;
  va_end(rest);
  static auto* real = marloven::Next<int(const char*, int, ...)>("open64");
  return real(marloven::Redirected(path), flags, mode);
}

int stat(const char* path, struct stat* status) {
  static auto* real = marloven::Next<int(const char*, struct stat*)>("stat");
  return real(marloven::Redirected(path), status);
}

int stat64(const char* path, struct stat64* status) {
  static auto* real = marloven::Next<int(const char*, struct stat64*)>("stat64");
  return real(marloven::Redirected(path), status);
}

int access(const char* path, int mode) { return marloven::AccessRedirected(path, mode); }

char* realpath(const char* path, char* resolved) {
  return marloven::RealPathKeepingTheProgram(path, resolved);
}

}  // extern "C"

int main(int argc, char** argv) {
  if (fcntl(marloven::kReportFd, F_GETFD) < 0) return marloven::kCheckChildFailed;
  if (argc != 3) {
    marloven::g_report.StartError("usage: marloven-oorexx-check LIBRARY PROGRAM");
    return marloven::kCheckChildReported;
  }
  // The interpreter starts programs of its own (rxapi); none may hold the
  // pipe open after this process has ended.
  fcntl(marloven::kReportFd, F_SETFD, FD_CLOEXEC);
  if (fcntl(marloven::kProgramFd, F_GETFD) >= 0) {
    fcntl(marloven::kProgramFd, F_SETFD, FD_CLOEXEC);
    marloven::ReadProgramFrom(argv[2], marloven::kProgramFd);
  }
  try {
    marloven::Check(argv[1], argv[2]);
  } catch (const std::bad_alloc&) {
    _exit(marloven::kCheckChildOutOfMemory);
  }
}
