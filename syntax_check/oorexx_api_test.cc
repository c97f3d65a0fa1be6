// SPDX-License-Identifier: MIT
// The declarations of syntax_check/oorexx_api.h against ooRexx's own rexx.h,
// where it is installed: a mismatch fails the build of the tests.
#include <rexx.h>

#include <cstddef>
#include <type_traits>

#include <gtest/gtest.h>

#include "syntax_check/oorexx_api.h"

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
static_assert(std::is_same_v<decltype(RexxTranslateProgram(nullptr, nullptr, nullptr)), int>);
static_assert(kExitEndOfList == RXENDLST);
static_assert(kExitSessionIo == RXSIO);
static_assert(kSioSay == RXSIOSAY);
static_assert(kSioTrace == RXSIOTRC);
static_assert(kSioRead == RXSIOTRD);
static_assert(kSioDebugRead == RXSIODTR);
static_assert(kExitHandled == RXEXIT_HANDLED);
static_assert(kExitNotHandled == RXEXIT_NOT_HANDLED);
static_assert(kApiOk == RXEXIT_OK);

TEST(OoRexxApiTest, DeclarationsMatchTheInstalledHeader) {
  // Everything is checked at compile time, above.
  SUCCEED();
}

}  // namespace
}  // namespace marloven::oorexx
