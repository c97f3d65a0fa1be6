// SPDX-License-Identifier: MIT
// The declarations of syntax_check/oorexx_api.h against ooRexx's own rexx.h,
// where it is installed: a mismatch of layout, constant or function type
// fails the build of the tests. At run time, the library under test is
// called through those declarations, as the check's helper calls it.
#include <rexx.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <tuple>
#include <type_traits>

#include <gtest/gtest.h>

#include "syntax_check/oorexx_api.h"
#include "tests/support/scratch_dir.h"

namespace marloven::oorexx {
namespace {

static_assert(sizeof(RxString) == sizeof(RXSTRING));
static_assert(offsetof(RxString, strlength) == offsetof(RXSTRING, strlength));
static_assert(offsetof(RxString, strptr) == offsetof(RXSTRING, strptr));
static_assert(sizeof(ConstRxString) == sizeof(CONSTRXSTRING));
static_assert(offsetof(ConstRxString, strptr) == offsetof(CONSTRXSTRING, strptr));
static_assert(sizeof(SysExit) == sizeof(RXSYSEXIT));
static_assert(offsetof(SysExit, sysexit_name) == offsetof(RXSYSEXIT, sysexit_name));
static_assert(offsetof(SysExit, sysexit_code) == offsetof(RXSYSEXIT, sysexit_code));
static_assert(sizeof(SioTraceParm) == sizeof(RXSIOTRC_PARM));
static_assert(sizeof(SioSayParm) == sizeof(RXSIOSAY_PARM));
static_assert(sizeof(SioReadParm) == sizeof(RXSIOTRD_PARM));
static_assert(offsetof(SioReadParm, rxsiotrd_retc) == offsetof(RXSIOTRD_PARM, rxsiotrd_retc));
static_assert(std::is_same_v<ExitHandler, RexxExitHandler>);
static_assert(std::is_same_v<RegisterExitExe*, decltype(&RexxRegisterExitExe)>);

// The translate call: the same return type, the same number of
// parameters, the two names as the same type, and the exit list as a
// pointer to a record of the same layout (checked above).
template <typename F>
struct Signature;
template <typename R, typename... A>
struct Signature<R (*)(A...)> {
  using Result = R;
  using Parameters = std::tuple<A...>;
};
using Ours = Signature<TranslateProgram*>;
using Theirs = Signature<decltype(&RexxTranslateProgram)>;
static_assert(std::is_same_v<Ours::Result, Theirs::Result>);
static_assert(std::tuple_size_v<Ours::Parameters> == std::tuple_size_v<Theirs::Parameters>);
static_assert(std::is_same_v<std::tuple_element_t<0, Ours::Parameters>,
                             std::tuple_element_t<0, Theirs::Parameters>>);
static_assert(std::is_same_v<std::tuple_element_t<1, Ours::Parameters>,
                             std::tuple_element_t<1, Theirs::Parameters>>);
static_assert(std::is_same_v<std::tuple_element_t<2, Ours::Parameters>, SysExit*>);
static_assert(std::is_same_v<std::tuple_element_t<2, Theirs::Parameters>, RXSYSEXIT*>);

static_assert(kExitEndOfList == RXENDLST);
static_assert(kExitSessionIo == RXSIO);
static_assert(kSioSay == RXSIOSAY);
static_assert(kSioTrace == RXSIOTRC);
static_assert(kSioRead == RXSIOTRD);
static_assert(kSioDebugRead == RXSIODTR);
static_assert(kExitHandled == RXEXIT_HANDLED);
static_assert(kExitNotHandled == RXEXIT_NOT_HANDLED);
static_assert(kApiOk == RXEXIT_OK);
static_assert(kExitDuplicate == RXEXIT_DUP);

// What a translation through the declared types answers, in a child
// process so that the interpreter's threads and daemon stay out of this
// one: 0 for the good program and -6 (REXX error 6, unmatched quote) for
// the bad one, or a code that says which step failed.
int TranslateInAChild(const char* library_name) {
  const pid_t child = fork();
  if (child == 0) {
    void* library = dlopen(library_name, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) _exit(10);
    auto* translate = reinterpret_cast<TranslateProgram*>(dlsym(library, "RexxTranslateProgram"));
    auto* register_exit =
        reinterpret_cast<RegisterExitExe*>(dlsym(library, "RexxRegisterExitExe"));
    if (translate == nullptr || register_exit == nullptr) _exit(11);
    // An exit list with only its end marker, read through SysExit.
    SysExit exits[] = {{nullptr, kExitEndOfList}};
    if (translate("good.cmd", nullptr, exits) != 0) _exit(12);
    if (translate("bad.cmd", nullptr, exits) != -6) _exit(13);
    _exit(0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(OoRexxApiTest, TheLibraryTranslatesThroughTheDeclaredTypes) {
  const char* library = std::getenv("MARLOVEN_TEST_OOREXX_LIBRARY");
  if (library == nullptr || *library == '\0') GTEST_SKIP() << "no ooRexx library given";
  ScratchDir dir("oorexx_api");
  WriteFile("good.cmd", "say 'hi'\n");
  WriteFile("bad.cmd", "say 'hi\n");
  // 10: not loaded, 11: a function missing, 12: the good program refused,
  // 13: the bad one not refused with error 6.
  EXPECT_EQ(TranslateInAChild(library), 0);
}

}  // namespace
}  // namespace marloven::oorexx
