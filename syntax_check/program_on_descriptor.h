// SPDX-License-Identifier: MIT
// The check's interpreter opens the program by the output's name, which
// also names it in its messages; another run may have put another file at
// that name since this run wrote its own. So, in the process that runs the
// interpreter, the C library calls it finds a program through are stood in
// for: the program's own name reaches the text on a descriptor this run
// holds (through the kernel's link to it), every other name goes on as it
// is. Each program that runs an interpreter defines the stand-ins
// (extern "C") with these helpers.
#ifndef MARLOVEN_SYNTAX_CHECK_PROGRAM_ON_DESCRIPTOR_H_
#define MARLOVEN_SYNTAX_CHECK_PROGRAM_ON_DESCRIPTOR_H_

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace marloven {

/// The program's name while its text comes from a descriptor, else null,
/// and the kernel's link to that descriptor.
struct ProgramOnDescriptor {
  const char* name = nullptr;
  char link[32] = {};
};
inline ProgramOnDescriptor g_program_on_descriptor;

/// From now on, `name` reaches the text open on `fd`.
inline void ReadProgramFrom(const char* name, int fd) {
  std::snprintf(g_program_on_descriptor.link, sizeof g_program_on_descriptor.link,
                "/proc/self/fd/%d", fd);
  g_program_on_descriptor.name = name;
}

/// The name a file call is to reach.
inline const char* Redirected(const char* path) {
  const char* program = g_program_on_descriptor.name;
  return program != nullptr && path != nullptr && std::strcmp(path, program) == 0
             ? g_program_on_descriptor.link
             : path;
}

/// The C library's own definition of `name`, which a stand-in hides.
template <typename Function>
Function* Next(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

/// access(), with the program's name redirected.
inline int AccessRedirected(const char* path, int mode) {
  static auto* real = Next<int(const char*, int)>("access");
  return real(Redirected(path), mode);
}

/// realpath(), but the program's name stays as it is: it names the program
/// in the messages.
inline char* RealPathKeepingTheProgram(const char* path, char* resolved) {
  if (Redirected(path) != path) {
    const size_t size = std::strlen(path) + 1;
    if (resolved == nullptr) resolved = static_cast<char*>(std::malloc(size));
    if (resolved != nullptr) std::memcpy(resolved, path, size);
    return resolved;
  }
  static auto* real = Next<char*(const char*, char*)>("realpath");
  return real(path, resolved);
}

}  // namespace marloven

#endif  // MARLOVEN_SYNTAX_CHECK_PROGRAM_ON_DESCRIPTOR_H_
