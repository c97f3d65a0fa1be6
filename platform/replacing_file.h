// SPDX-License-Identifier: MIT
// Replacing a whole file at once, so that a reader sees either the old
// content or the new, never a part: the one way the tool writes a file
// that takes the place of another (the output, the dependency file, the
// line map).
//
// The policy, the same for every such file:
//  - the new file is made in the folder of the name it replaces (so that
//    the rename stays within one file system), named "." + that name (or
//    "marloven" for a name too long to repeat) + "." + eight random
//    letters and digits, with O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC
//    (a hundred names are tried before giving up);
//  - it takes over the permission bits of the file it replaces and, where
//    this process may set them, its owner and group; with no file there,
//    it has those of any new file (0666 less the umask);
//  - until it is moved or removed, a signal that ends the process removes
//    it (platform/termination.h);
//  - it is flushed to the disk (fsync) before the rename, so that after a
//    crash of the system the name holds the old file or the whole new one;
//  - when anything fails, it is removed and the name left as it was;
//  - every call goes through a FileSystem, the fault seam of tests.
#ifndef MARLOVEN_PLATFORM_REPLACING_FILE_H_
#define MARLOVEN_PLATFORM_REPLACING_FILE_H_

#include <string>
#include <string_view>

#include "platform/file_status.h"
#include "platform/file_system.h"

namespace marloven {

/// A new file beside the one it is to replace, moved onto it when done.
class ReplacingFile {
 public:
  explicit ReplacingFile(FileSystem& files = SystemFileSystem()) : files_(files) {}
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  /// A file neither moved nor removed is removed.
  ~ReplacingFile() { Remove(); }

  /// Makes the new file for `target` (a name that is no symbolic link);
  /// `replaced` is the status of `target`. On failure returns false and
  /// fills *error with the platform's text of the reason.
  bool Create(const std::string& target, const FileStatus& replaced, std::string* error);

  /// The descriptor to write to until Close; -1 when there is none.
  int fd() const { return fd_; }

  /// A descriptor open for reading on the new file from Create until it is
  /// moved or removed, also after Close; -1 when there is none.
  int content_fd() const { return content_fd_; }

  /// The new file's name; empty when there is none.
  const std::string& path() const { return path_; }

  /// Closes the descriptor written to; false when the close fails.
  bool Close();

  /// Starts writing what was written to the disk, for MoveIntoPlace to
  /// wait for less (see FileSystem::StartWriteBack).
  void StartWriteBack() {
    const int fd = content_fd_ >= 0 ? content_fd_ : fd_;
    if (fd >= 0) files_.StartWriteBack(fd);
  }

  /// Closes the file if still open, flushes it to the disk and renames it
  /// onto its target. On failure the file is removed and *error filled.
  bool MoveIntoPlace(std::string* error);

  /// Closes and removes the new file.
  void Remove();

 private:
  // Ends what the name and the descriptors held.
  void Forget();

  FileSystem& files_;
  int fd_ = -1;
  int content_fd_ = -1;
  std::string path_;
  std::string target_;
  int termination_slot_ = -1;
};

/// Writes `content` to `path` through a ReplacingFile, replacing any file
/// of that name. On failure `path` is left as it was, and *error holds the
/// platform's text of the reason.
///
/// When `path` is a symbolic link (or a chain of them), the file it leads
/// to is replaced so, or created when missing, and the link is kept. A
/// device or a FIFO cannot be replaced without harm to whoever uses it: it
/// is opened and written instead, never renamed over. A FIFO that no
/// process reads is an error at once, never a wait.
bool WriteFileAtomically(const std::string& path, std::string_view content, std::string* error,
                         FileSystem& files = SystemFileSystem());

}  // namespace marloven

#endif  // MARLOVEN_PLATFORM_REPLACING_FILE_H_
