// SPDX-License-Identifier: MIT
#include "platform/process_setup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/termination.h"

namespace marloven {

bool OpenClosedStandardStreams(std::string* error) {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lower descriptors are open by now, so open() returns `fd` itself.
    // Not close-on-exec: a standard stream is meant to be inherited.
    int opened = open("/dev/null", O_RDWR | O_NOCTTY);
    if (opened < 0) {
      *error = std::string("Cannot open /dev/null for a closed standard stream (") +
               std::strerror(errno) + ")";
      return false;
    }
    if (opened != fd) {
      close(opened);
      *error = "Cannot open /dev/null for a closed standard stream";
      return false;
    }
  }
  return true;
}

void IgnoreWriteSignals() {
  struct sigaction ignore;
  std::memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

bool SetUpProcess(std::string* error) {
  if (!OpenClosedStandardStreams(error)) return false;
  IgnoreWriteSignals();
  InstallTerminationHandlers();
  return true;
}

}  // namespace marloven
