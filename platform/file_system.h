// SPDX-License-Identifier: MIT
// The system calls through which files are opened, read, written, closed,
// flushed to the disk, renamed and removed, behind an interface so that a test can make one call
// fail (a read error in the middle of a source, a failed close of the
// output) or act between two calls, without a faulty disk. Production code
// uses SystemFileSystem().
#ifndef MARLOVEN_PLATFORM_FILE_SYSTEM_H_
#define MARLOVEN_PLATFORM_FILE_SYSTEM_H_

#include <cstddef>
#include <string>

namespace marloven {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  /// open(2): a descriptor, or -1 with errno set.
  virtual int Open(const std::string& path, int flags, unsigned mode) = 0;
  /// read(2): bytes read, 0 at the end, or -1 with errno set.
  virtual long Read(int fd, void* buffer, size_t size) = 0;
  /// write(2): bytes written, or -1 with errno set.
  virtual long Write(int fd, const void* data, size_t size) = 0;
  /// close(2): 0, or -1 with errno set.
  virtual int Close(int fd) = 0;
  /// rename(2): 0, or -1 with errno set.
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  /// unlink(2): 0, or -1 with errno set.
  virtual int Unlink(const std::string& path) = 0;
  /// fsync(2): 0, or -1 with errno set.
  virtual int Sync(int fd) = 0;
  /// Starts writing the file's data to the disk without waiting for it, so
  /// that a later Sync has less left to do. Only a hint: it reports
  /// nothing, and Sync is still what makes the data safe.
  virtual void StartWriteBack(int /*fd*/) {}
};

/// The calls of the operating system itself.
FileSystem& SystemFileSystem();

}  // namespace marloven

#endif  // MARLOVEN_PLATFORM_FILE_SYSTEM_H_
