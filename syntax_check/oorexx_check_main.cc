// SPDX-License-Identifier: MIT
// marloven-oorexx-check LIBRARY PROGRAM: has Open Object Rexx tokenise and
// translate PROGRAM, without running any of it, and reports the outcome in
// the records of syntax_check/rexx_check_report.h on descriptor 3.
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
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "syntax_check/oorexx_api.h"
#include "syntax_check/rexx_check_report.h"

namespace marloven {
namespace {

constexpr int kReportFd = 3;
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

int main(int argc, char** argv) {
  if (fcntl(marloven::kReportFd, F_GETFD) < 0) return marloven::kCheckChildFailed;
  if (argc != 3) {
    marloven::g_report.StartError("usage: marloven-oorexx-check LIBRARY PROGRAM");
    return marloven::kCheckChildReported;
  }
  // The interpreter starts programs of its own (rxapi); none may hold the
  // pipe open after this process has ended.
  fcntl(marloven::kReportFd, F_SETFD, FD_CLOEXEC);
  try {
    marloven::Check(argv[1], argv[2]);
  } catch (const std::bad_alloc&) {
    _exit(marloven::kCheckChildOutOfMemory);
  }
}
