// SPDX-License-Identifier: MIT

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "platform/file_io.h"
#include "platform/termination.h"

namespace marloven {
namespace {

// The largest read buffer made at the start of a file.
constexpr size_t kReadChunk = 1 << 16;
// The smallest, so that a file that grows while it is read is read in
// chunks of some size.
constexpr size_t kSmallestReadBuffer = 256;
constexpr char kCtrlZ = 0x1A;

FileId IdOf(const struct stat& st) {
  FileId id;
  id.device = static_cast<uint64_t>(st.st_dev);
  id.inode = static_cast<uint64_t>(st.st_ino);
  id.valid = true;
  return id;
}

// The folder part of `path` ("" for a bare name) and the rest.
void SplitPath(const std::string& path, std::string* folder, std::string* base) {
  const size_t slash = path.rfind('/');
  *folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  *base = slash == std::string::npos ? path : path.substr(slash + 1);
}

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

std::string TemporaryFileStem(const std::string& base) {
  return base.size() > 200 ? std::string("marloven") : base;
}

FileStatus StatFile(const std::string& path) {
  FileStatus status;
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0) return status;
  status.exists = true;
  status.regular = S_ISREG(st.st_mode);
  status.directory = S_ISDIR(st.st_mode);
  status.id = IdOf(st);
  status.mode = static_cast<unsigned>(st.st_mode & 07777);
  status.owner = static_cast<unsigned>(st.st_uid);
  status.group = static_cast<unsigned>(st.st_gid);
  return status;
}

bool FollowSymbolicLinks(const std::string& path, std::string* target, int* error_number) {
  constexpr int kMaxLinks = 40;  // as the kernel follows them
  std::string name = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat st;
    if (lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *target = name;
      return true;
    }
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t length = readlink(name.c_str(), link.data(), link.size());
    if (length < 0 || static_cast<size_t>(length) >= link.size()) {
      *error_number = length < 0 ? errno : ENAMETOOLONG;
      return false;
    }
    link.resize(static_cast<size_t>(length));
    const size_t slash = name.rfind('/');
    name = (!link.empty() && link.front() == '/') || slash == std::string::npos
               ? link
               : name.substr(0, slash + 1) + link;
  }
  *error_number = ELOOP;
  return false;
}

bool NamesTheSameEntry(const std::string& name, const std::string& target) {
  std::string resolved;
  int ignored;
  if (target.empty() || !FollowSymbolicLinks(name, &resolved, &ignored)) return false;
  std::string folder, base, target_folder, target_base;
  SplitPath(resolved, &folder, &base);
  SplitPath(target, &target_folder, &target_base);
  // The folders are looked at only for names that end alike.
  if (base != target_base || base.empty()) return false;
  FileStatus a = StatFile(folder.empty() ? "." : folder);
  FileStatus b = StatFile(target_folder.empty() ? "." : target_folder);
  return a.id.SameFileAs(b.id);
}

bool CanWriteFile(const std::string& path) { return access(path.c_str(), W_OK) == 0; }

PathKind StatPath(const std::string& path, FileId* id) {
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0) return PathKind::kMissing;
  if (id) *id = IdOf(st);
  return S_ISDIR(st.st_mode) ? PathKind::kDirectory : PathKind::kOther;
}

std::string ErrorText(int error_number) { return std::strerror(error_number); }

std::string SignalText(int signal_number) {
  const char* text = strsignal(signal_number);
  return text ? text : "unknown signal";
}

std::string GetEnvironment(const char* name, bool* present) {
  const char* value = std::getenv(name);
  if (present) *present = value != nullptr;
  return value ? value : "";
}

std::string MakeAbsolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::string cwd(256, '\0');
  while (getcwd(cwd.data(), cwd.size()) == nullptr) {
    if (errno != ERANGE) return path;
    cwd.resize(cwd.size() * 2);
  }
  cwd.resize(std::strlen(cwd.c_str()));
  if (cwd.empty() || cwd.back() != '/') cwd += '/';
  return cwd + path;
}

bool InputFile::Open(const std::string& path, std::string* error) {
  Close();
  if (path.empty()) {
    *error = ErrorText(ENOENT);
    return false;
  }
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; such
  // files are refused below anyway.
  int fd = files_.Open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) {
    *error = ErrorText(errno);
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    *error = ErrorText(errno);
    files_.Close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = S_ISDIR(st.st_mode) ? ErrorText(EISDIR) : "Not a regular file";
    files_.Close(fd);
    return false;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  id_ = IdOf(st);
  opened_access_time_ = static_cast<int64_t>(st.st_atime);
  // One more byte than the file holds, so that its whole content and the
  // end of the file come with two reads.
  const auto file_size = static_cast<uint64_t>(st.st_size > 0 ? st.st_size : 0);
  capacity_ = static_cast<size_t>(
      std::min<uint64_t>(std::max<uint64_t>(file_size + 1, kSmallestReadBuffer), kReadChunk));
  buffer_.reset(new char[capacity_]);
  begin_ = end_ = 0;
  refilled_ = true;
  eof_ = error_ = nul_seen_ = false;
  return true;
}

bool InputFile::Fill() {
  refilled_ = true;
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (capacity_ - end_ < capacity_ / 2) {
    // The line being read fills more than half the buffer.
    std::unique_ptr<char[]> larger(new char[capacity_ * 2]);
    std::memcpy(larger.get(), buffer_.get(), end_);
    buffer_ = std::move(larger);
    capacity_ *= 2;
  }
  for (;;) {
    long n = files_.Read(fd_, buffer_.get() + end_, capacity_ - end_);
    if (n > 0) {
      if (!nul_seen_ && std::memchr(buffer_.get() + end_, '\0', static_cast<size_t>(n))) {
        nul_seen_ = true;
      }
      end_ += static_cast<size_t>(n);
      return true;
    }
    if (n == 0) {
      eof_ = true;
      return false;
    }
    if (errno != EINTR) {
      error_ = true;
      return false;
    }
  }
}

bool InputFile::NextLine(std::string_view* line) {
  if (fd_ < 0 || error_) return false;
  size_t scanned = begin_;
  for (;;) {
    const char* start = buffer_.get() + scanned;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', end_ - scanned));
    if (lf) {
      size_t stop = static_cast<size_t>(lf - buffer_.get());
      size_t length = stop - begin_;
      if (length > 0 && buffer_[stop - 1] == '\r') --length;
      *line = std::string_view(buffer_.get() + begin_, length);
      begin_ = stop + 1;
      return true;
    }
    size_t consumed = end_ - begin_;
    if (eof_ || !Fill()) break;
    scanned = begin_ + consumed;
  }
  if (error_) return false;
  // The end of the file: what is left is a last line without a line end,
  // less a final Ctrl-Z.
  if (end_ > begin_ && buffer_[end_ - 1] == kCtrlZ) --end_;
  if (end_ == begin_) return false;
  *line = std::string_view(buffer_.get() + begin_, end_ - begin_);
  begin_ = end_;
  return true;
}

bool InputFile::ReadLine(std::string* line) {
  std::string_view text;
  if (!NextLine(&text)) return false;
  line->assign(text);
  return true;
}

bool InputFile::AccessTime(int64_t* seconds, std::string* error) const {
  if (end_ == 0 && !eof_ && !error_) {
    // Nothing read yet: the time the open found is still the time.
    *seconds = opened_access_time_;
    return true;
  }
  struct stat st;
  if (fstat(fd_, &st) != 0) {
    *error = ErrorText(errno);
    return false;
  }
  *seconds = static_cast<int64_t>(st.st_atime);
  return true;
}

void InputFile::Close() {
  if (fd_ >= 0) files_.Close(fd_);
  fd_ = -1;
  buffer_.reset();
  capacity_ = 0;
}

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
    fd = files_.Open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    *error = ErrorText(errno);
    return false;
  }
  fd_ = fd;
  temporary_ = std::move(name);
  termination_slot_ = RemoveOnTermination(temporary_.c_str());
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
  ForgetOnTermination(termination_slot_);
  termination_slot_ = -1;
  temporary_.clear();
  return true;
}

void OutputFile::RemoveTemporary() {
  if (temporary_.empty()) return;
  if (fd_ >= 0) Close();
  files_.Unlink(temporary_);
  ForgetOnTermination(termination_slot_);
  termination_slot_ = -1;
  temporary_.clear();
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
