// SPDX-License-Identifier: MIT

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/atomic_file.h"
#include "platform/file_status.h"
#include "platform/termination.h"

namespace marloven {
namespace {

// The permissions open() would give a new file: 0666 less the umask. The
// umask can only be read by setting it, so it is set back at once.
mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Writes all of `content` to `fd`, going on after short writes and signals.
bool WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    ssize_t written = write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// Opens `path` for writing through when it exists and is neither a regular
// file nor a directory (a device, a FIFO). Returns the descriptor, -1 when
// `path` is to be replaced instead, or -2 with *error filled when it
// cannot be opened.
int OpenForWritingThrough(const std::string& path, std::string* error) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return -1;
  // Without O_NONBLOCK, opening a FIFO waits for a reader; with it, a FIFO
  // without one fails at once (ENXIO).
  int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *error = errno == ENXIO && S_ISFIFO(st.st_mode) ? "no process reads this FIFO"
                                                    : std::strerror(errno);
    return -2;
  }
  // A regular file that took the name since: replace it as any other.
  if (fstat(fd, &st) != 0 || S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool WriteThrough(int fd, std::string_view content, std::string* error) {
  bool ok = WriteAll(fd, content);
  int saved_errno = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    saved_errno = errno;
  }
  if (!ok) *error = std::strerror(saved_errno);
  return ok;
}

}  // namespace

bool WriteFileAtomically(const std::string& link_path, std::string_view content,
                         std::string* error) {
  if (link_path.empty()) {
    *error = std::strerror(ENOENT);
    return false;
  }
  // The kernel follows the links to a device or FIFO, the magic ones of
  // /proc (/dev/stdout) too, which name no file a rename could reach.
  int through = OpenForWritingThrough(link_path, error);
  if (through == -2) return false;
  if (through >= 0) return WriteThrough(through, content, error);
  std::string path;
  int link_error = 0;
  if (!FollowSymbolicLinks(link_path, &path, &link_error)) {
    *error = std::strerror(link_error);
    return false;
  }

  // The temporary file lives in the same directory, so that the rename
  // stays within one file system and is atomic.
  const size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp = directory + "." + TemporaryFileStem(base) + ".XXXXXX";

  int fd = mkstemp(temp.data());
  if (fd < 0) {
    *error = std::strerror(errno);
    return false;
  }
  const int slot = RemoveOnTermination(temp.c_str());
  bool ok = fchmod(fd, NewFileMode()) == 0 && WriteAll(fd, content) && fsync(fd) == 0;
  int saved_errno = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    saved_errno = errno;
  }
  if (ok && rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    saved_errno = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    *error = std::strerror(saved_errno);
  }
  ForgetOnTermination(slot);
  return ok;
}

}  // namespace marloven
