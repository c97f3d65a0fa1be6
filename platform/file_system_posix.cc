// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/file_system.h"

namespace marloven {
namespace {

// Hands the FileSystem calls to the operating system, leaving errno, short counts and interrupted
// calls to the caller, since nothing is retried here. It holds no state, so SystemFileSystem can
// share one object among all its callers.
class PosixFileSystem : public FileSystem {
 public:
  int Open(const std::string& path, int flags, unsigned mode) override {
    return open(path.c_str(), flags, static_cast<mode_t>(mode));
  }
  long Read(int fd, void* buffer, size_t size) override { return read(fd, buffer, size); }
  long Write(int fd, const void* data, size_t size) override { return write(fd, data, size); }
  int Close(int fd) override { return close(fd); }
  int Rename(const std::string& from, const std::string& to) override {
    return std::rename(from.c_str(), to.c_str());
  }
  int Unlink(const std::string& path) override { return unlink(path.c_str()); }
  int Sync(int fd) override { return fsync(fd); }
  void StartWriteBack(int fd) override {
#ifdef __linux__
    // Whatever goes wrong in the write shows in the fsync that follows.
    (void)sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    (void)fd;
#endif
  }
};

}  // namespace

FileSystem& SystemFileSystem() {
  // Built on the first call and kept until the program exits, so objects such as InputFile can
  // hold the reference.
  static PosixFileSystem system;
  return system;
}

}  // namespace marloven
