// SPDX-License-Identifier: MIT

#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/stat_id_posix.h"

namespace marloven {

OutputFile::~OutputFile() {
  Close();
  // A temporary file never outlives its writer (file_ removes it).
}

bool OutputFile::OpenTemporary(const std::string& target, const FileStatus& replaced,
                               std::string* error) {
  RemoveTemporary();
  used_ = 0;
  if (!file_.Create(target, replaced, error)) return false;
  fd_ = file_.fd();
  struct stat st;
  if (fstat(fd_, &st) == 0) id_ = IdOf(st);
  error_ = false;
  return true;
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
  if (!file_.Close()) ok = false;
  fd_ = -1;
  return ok;
}

}  // namespace marloven
