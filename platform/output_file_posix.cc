// SPDX-License-Identifier: MIT

#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

#include "platform/stat_id_posix.h"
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

}  // namespace

OutputFile::~OutputFile() {
  Close();
  // A temporary file never outlives its writer.
  RemoveTemporary();
}

bool OutputFile::Open(const std::string& path, std::string* error) {
  int fd = path.empty() ? -1 : files_.Open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = ErrorText(path.empty() ? ENOENT : errno);
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) == 0) id_ = IdOf(st);
  fd_ = fd;
  error_ = false;
  used_ = 0;
  return true;
}

bool OutputFile::OpenTemporary(const std::string& target, const FileStatus& replaced,
                               std::string* error) {
  RemoveTemporary();
  // Everything that needs memory comes before the file is made, so that
  // a failed request cannot leave it behind.
  std::string folder, base;
  SplitPath(target, &folder, &base);
  target_ = target;
  used_ = 0;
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
  temporary_ = std::move(name);
  termination_slot_ = RemoveOnTermination(temporary_.c_str());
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
  struct stat st;
  if (fstat(fd, &st) == 0) id_ = IdOf(st);
  error_ = false;
  return true;
}

bool OutputFile::MoveIntoPlace(std::string* error) {
  if (temporary_.empty()) return true;
  if (fd_ >= 0) Close();
  if (files_.Rename(temporary_, target_) != 0) {
    *error = ErrorText(errno);
    RemoveTemporary();
    return false;
  }
  // A signal from here on finds nothing left to remove.
  ForgetTemporary();
  return true;
}

void OutputFile::RemoveTemporary() {
  if (temporary_.empty()) return;
  if (fd_ >= 0) Close();
  files_.Unlink(temporary_);
  ForgetTemporary();
}

void OutputFile::ForgetTemporary() {
  ForgetOnTermination(termination_slot_);
  termination_slot_ = -1;
  temporary_.clear();
  if (content_fd_ >= 0) close(content_fd_);
  content_fd_ = -1;
}

void OutputFile::Append(const char* data, size_t size) {
  if (used_ + size <= kBufferSize) {
    std::memcpy(buffer_.get() + used_, data, size);
    used_ += size;
    return;
  }
  if (!Flush()) return;
  if (size >= kBufferSize) {
    // A long text goes to the file as it stands, not through the buffer.
    WriteOut(data, size);
    return;
  }
  std::memcpy(buffer_.get(), data, size);
  used_ = size;
}

void OutputFile::Write(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (!lf) {
      Append(p, static_cast<size_t>(end - p));
      return;
    }
    Append(p, static_cast<size_t>(lf - p));
    Append("\r\n", 2);
    p = lf + 1;
  }
}

void OutputFile::WriteOut(const char* data, size_t size) {
  size_t done = 0;
  while (done < size && !error_) {
    long n = files_.Write(fd_, data + done, size - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      error_ = true;
    }
  }
}

bool OutputFile::Flush() {
  if (fd_ < 0) return false;
  WriteOut(buffer_.get(), used_);
  // Like a C stream, data that could not be written is dropped.
  used_ = 0;
  return !error_;
}

bool OutputFile::Close() {
  if (fd_ < 0) return true;
  bool ok = Flush();
  if (files_.Close(fd_) != 0) ok = false;
  fd_ = -1;
  return ok;
}

}  // namespace marloven
