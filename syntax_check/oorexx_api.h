// SPDX-License-Identifier: MIT
// The few declarations of Open Object Rexx's classic API that the ooRexx
// check uses, written out here so that the tool builds without ooRexx: its
// library is found and loaded only at run time. They follow ooRexx 5's
// rexx.h on 64-bit Linux; syntax_check/oorexx_api_test.cc compares them with
// that header where it is installed.
#ifndef MARLOVEN_SYNTAX_CHECK_OOREXX_API_H_
#define MARLOVEN_SYNTAX_CHECK_OOREXX_API_H_

#include <cstddef>

namespace marloven::oorexx {

struct ConstRxString {
  size_t strlength;
  const char* strptr;
};

struct RxString {
  size_t strlength;
  char* strptr;
};

/// One entry of the list of system exits.
struct SysExit {
  const char* sysexit_name;
  int sysexit_code;
};

/// Parameter blocks of the session I/O exit's subfunctions.
struct SioSayParm {
  ConstRxString rxsio_string;
};
struct SioTraceParm {
  ConstRxString rxsio_string;
};
struct SioReadParm {
  RxString rxsiotrd_retc;
};

using ExitHandler = int(int function, int subfunction, char* parameters);
using RegisterExitExe = int(const char* name, void* handler, const char* user_area);
using TranslateProgram = int(const char* program, const char* output, SysExit* exits);

inline constexpr int kExitEndOfList = 0;   // RXENDLST
inline constexpr int kExitSessionIo = 5;   // RXSIO
inline constexpr int kSioSay = 1;          // RXSIOSAY
inline constexpr int kSioTrace = 2;        // RXSIOTRC: error texts come this way
inline constexpr int kSioRead = 3;         // RXSIOTRD
inline constexpr int kSioDebugRead = 4;    // RXSIODTR
inline constexpr int kExitHandled = 0;     // RXEXIT_HANDLED
inline constexpr int kExitNotHandled = 1;  // RXEXIT_NOT_HANDLED
inline constexpr int kApiOk = 0;           // RXEXIT_OK
/// RexxRegisterExitExe's answer for a name registered already, which
/// serves the check as well.
inline constexpr int kExitDuplicate = 10;  // RXEXIT_DUP

}  // namespace marloven::oorexx

#endif  // MARLOVEN_SYNTAX_CHECK_OOREXX_API_H_
