// SPDX-License-Identifier: MIT

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

#include "platform/replacing_file.h"
#include "platform/file_status.h"
#include "platform/system_text.h"
#include "platform/termination.h"

namespace marloven {
namespace {

// A name for a new file in `folder` next to `base`: hidden, and unlikely
// to be taken; `attempt` makes each try differ.
std::string TemporaryName(const std::string& folder, const std::string& base, unsigned attempt) {
  static unsigned counter = 0;
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  unsigned long long mix = static_cast<unsigned long long>(now.tv_nsec) ^
                           (static_cast<unsigned long long>(getpid()) << 20) ^
                           (static_cast<unsigned long long>(++counter) << 40) ^
                           (static_cast<unsigned long long>(attempt) * 0x9E3779B97F4A7C15ULL);
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string suffix;
  for (int i = 0; i < 8; ++i) {
    suffix += kLetters[mix % 62];
    mix = mix / 62 ^ (mix << 7);
  }
  return folder + "." + TemporaryFileStem(base) + "." + suffix;
}

// Writes all of `content` to `fd`, going on after short writes and signals.
bool WriteAll(FileSystem& files, int fd, std::string_view content) {
  while (!content.empty()) {
    long written = files.Write(fd, content.data(), content.size());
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
  bool ok = WriteAll(SystemFileSystem(), fd, content);
  int saved_errno = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    saved_errno = errno;
  }
  if (!ok) *error = std::strerror(saved_errno);
  return ok;
}

}  // namespace

bool ReplacingFile::Create(const std::string& target, const FileStatus& replaced,
                           std::string* error) {
  Remove();
  // Everything that needs memory comes before the file is made, so that
  // a failed request cannot leave it behind.
  std::string folder, base;
  SplitPath(target, &folder, &base);
  target_ = target;
  int fd = -1;
  std::string name;
  for (unsigned attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    name = TemporaryName(folder, base, attempt);
    fd = files_.Open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    *error = ErrorText(errno);
    return false;
  }
  fd_ = fd;
  path_ = std::move(name);
  termination_slot_ = RemoveOnTermination(path_.c_str());
  content_fd_ = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (replaced.exists) {
    // The owner first: changing it clears the set-id bits. Only root may
    // give a file away, so for anyone else the file stays theirs.
    struct stat st;
    if (fstat(fd, &st) == 0 && (st.st_uid != replaced.owner || st.st_gid != replaced.group)) {
      if (fchown(fd, replaced.owner, replaced.group) != 0) {
        // Keeping the group alone may still be allowed; if not, the file
        // stays this process's.
        const int group_kept = fchown(fd, static_cast<uid_t>(-1), replaced.group);
        (void)group_kept;
      }
    }
    fchmod(fd, static_cast<mode_t>(replaced.mode));
  }
  return true;
}

bool ReplacingFile::Close() {
  if (fd_ < 0) return true;
  const bool ok = files_.Close(fd_) == 0;
  fd_ = -1;
  return ok;
}

bool ReplacingFile::MoveIntoPlace(std::string* error) {
  if (path_.empty()) return true;
  bool ok = Close();
  int saved_errno = errno;
  // Through either descriptor: both are the file's.
  if (ok && files_.Sync(content_fd_ >= 0 ? content_fd_ : fd_) != 0) {
    ok = false;
    saved_errno = errno;
  }
  if (ok && files_.Rename(path_, target_) != 0) {
    ok = false;
    saved_errno = errno;
  }
  if (!ok) {
    *error = ErrorText(saved_errno);
    Remove();
    return false;
  }
  // A signal from here on finds nothing left to remove.
  Forget();
  return true;
}

void ReplacingFile::Remove() {
  if (path_.empty()) return;
  Close();
  files_.Unlink(path_);
  Forget();
}

void ReplacingFile::Forget() {
  ForgetOnTermination(termination_slot_);
  termination_slot_ = -1;
  path_.clear();
  if (content_fd_ >= 0) close(content_fd_);
  content_fd_ = -1;
}

bool WriteFileAtomically(const std::string& link_path, std::string_view content,
                         std::string* error, FileSystem& files) {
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
  ReplacingFile file(files);
  if (!file.Create(path, StatFile(path), error)) return false;
  if (!WriteAll(files, file.fd(), content)) {
    *error = ErrorText(errno);
    return false;
  }
  return file.MoveIntoPlace(error);
}

}  // namespace marloven
