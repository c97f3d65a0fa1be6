// SPDX-License-Identifier: MIT
// A file system that passes every call to the real one, except the calls a
// test has asked to fail.
#ifndef MARLOVEN_TESTS_SUPPORT_FAULTY_FILE_SYSTEM_H_
#define MARLOVEN_TESTS_SUPPORT_FAULTY_FILE_SYSTEM_H_

#include <cerrno>
#include <map>
#include <string>

#include "platform/file_system.h"

namespace marloven {

class FaultyFileSystem : public FileSystem {
 public:
  /// Reads of `path` (as opened) deliver its first `bytes` bytes, then fail
  /// with EIO.
  void FailReadAt(const std::string& path, long bytes) { read_limits_[path] = bytes; }
  /// Closing `path` fails with EIO (the descriptor is closed all the same).
  void FailClose(const std::string& path) { close_failures_[path] = true; }

  int Open(const std::string& path, int flags, unsigned mode) override {
    const int fd = SystemFileSystem().Open(path, flags, mode);
    if (fd >= 0) open_[fd] = Opened{path, 0};
    return fd;
  }
  long Read(int fd, void* buffer, size_t size) override {
    auto opened = open_.find(fd);
    if (opened != open_.end()) {
      auto limit = read_limits_.find(opened->second.path);
      if (limit != read_limits_.end()) {
        const long left = limit->second - opened->second.read;
        if (left <= 0) {
          errno = EIO;
          return -1;
        }
        if (static_cast<long>(size) > left) size = static_cast<size_t>(left);
      }
    }
    const long n = SystemFileSystem().Read(fd, buffer, size);
    if (n > 0 && opened != open_.end()) opened->second.read += n;
    return n;
  }
  long Write(int fd, const void* data, size_t size) override {
    return SystemFileSystem().Write(fd, data, size);
  }
  int Close(int fd) override {
    int result = SystemFileSystem().Close(fd);
    auto opened = open_.find(fd);
    if (opened != open_.end()) {
      if (close_failures_.count(opened->second.path) != 0) {
        errno = EIO;
        result = -1;
      }
      open_.erase(opened);
    }
    return result;
  }

 private:
  struct Opened {
    std::string path;
    long read;
  };
  std::map<int, Opened> open_;
  std::map<std::string, long> read_limits_;
  std::map<std::string, bool> close_failures_;
};

}  // namespace marloven

#endif  // MARLOVEN_TESTS_SUPPORT_FAULTY_FILE_SYSTEM_H_
