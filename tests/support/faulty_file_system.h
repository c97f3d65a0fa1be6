// SPDX-License-Identifier: MIT
// A file system that passes every call to the real one, except the calls a
// test has asked to fail or to be preceded by an action of its own.
#ifndef MARLOVEN_TESTS_SUPPORT_FAULTY_FILE_SYSTEM_H_
#define MARLOVEN_TESTS_SUPPORT_FAULTY_FILE_SYSTEM_H_

#include <fcntl.h>

#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "platform/file_system.h"

namespace marloven {

class FaultyFileSystem : public FileSystem {
 public:
  /// Reads of `path` (as opened) deliver its first `bytes` bytes, then fail
  /// with EIO.
  void FailReadAt(const std::string& path, long bytes) { read_limits_[path] = bytes; }
  /// Closing `path` fails with EIO (the descriptor is closed all the same).
  void FailClose(const std::string& path) { close_failures_[path] = true; }
  /// Closing a file created new (a temporary file) fails with EIO.
  void FailCloseOfNewFiles() { close_new_fails_ = true; }
  /// Creating a new file (an open with O_EXCL, as for a temporary file)
  /// fails with `error_number`.
  void FailCreation(int error_number) { creation_error_ = error_number; }
  /// Runs `action` with the name and descriptor of each file created new.
  void OnCreate(std::function<void(const std::string&, int)> action) {
    on_create_ = std::move(action);
  }
  /// How many flushes to the disk were asked for.
  int syncs() const { return syncs_; }
  /// How many early write-backs were asked for, and how many flushes had
  /// been asked for before the first of them.
  int write_backs() const { return write_backs_; }
  int syncs_before_write_back() const { return syncs_before_write_back_; }
  /// Flushing a file to the disk fails with `error_number`.
  void FailSync(int error_number) { sync_error_ = error_number; }
  /// Writes to files created new (temporary files) fail with `error_number`.
  void FailWritesToNewFiles(int error_number) { write_error_ = error_number; }
  /// Runs `action` once, just before the first write to a file created new.
  void BeforeFirstWrite(std::function<void()> action) { before_write_ = std::move(action); }
  /// Runs `action` once, just before the first rename.
  void BeforeFirstRename(std::function<void()> action) { before_rename_ = std::move(action); }

  int Open(const std::string& path, int flags, unsigned mode) override {
    const bool creates = (flags & O_EXCL) != 0;
    if (creates && creation_error_ != 0) {
      errno = creation_error_;
      return -1;
    }
    const int fd = SystemFileSystem().Open(path, flags, mode);
    if (fd >= 0) open_[fd] = Opened{path, 0, creates};
    if (fd >= 0 && creates && on_create_) on_create_(path, fd);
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
    auto opened = open_.find(fd);
    if (opened != open_.end() && opened->second.created) {
      if (before_write_) std::exchange(before_write_, nullptr)();
      if (write_error_ != 0) {
        errno = write_error_;
        return -1;
      }
    }
    return SystemFileSystem().Write(fd, data, size);
  }
  int Close(int fd) override {
    int result = SystemFileSystem().Close(fd);
    auto opened = open_.find(fd);
    if (opened != open_.end()) {
      if (close_failures_.count(opened->second.path) != 0 ||
          (close_new_fails_ && opened->second.created)) {
        errno = EIO;
        result = -1;
      }
      open_.erase(opened);
    }
    return result;
  }
  int Rename(const std::string& from, const std::string& to) override {
    if (before_rename_) std::exchange(before_rename_, nullptr)();
    return SystemFileSystem().Rename(from, to);
  }
  int Unlink(const std::string& path) override { return SystemFileSystem().Unlink(path); }
  int Sync(int fd) override {
    ++syncs_;
    if (sync_error_ != 0) {
      errno = sync_error_;
      return -1;
    }
    return SystemFileSystem().Sync(fd);
  }
  void StartWriteBack(int fd) override {
    if (write_backs_++ == 0) syncs_before_write_back_ = syncs_;
    SystemFileSystem().StartWriteBack(fd);
  }

 private:
  struct Opened {
    std::string path;
    long read;
    bool created;
  };
  std::map<int, Opened> open_;
  std::map<std::string, long> read_limits_;
  std::map<std::string, bool> close_failures_;
  bool close_new_fails_ = false;
  int creation_error_ = 0;
  int write_error_ = 0;
  int sync_error_ = 0;
  int syncs_ = 0;
  int write_backs_ = 0;
  int syncs_before_write_back_ = 0;
  std::function<void(const std::string&, int)> on_create_;
  std::function<void()> before_write_;
  std::function<void()> before_rename_;
};

}  // namespace marloven

#endif  // MARLOVEN_TESTS_SUPPORT_FAULTY_FILE_SYSTEM_H_
