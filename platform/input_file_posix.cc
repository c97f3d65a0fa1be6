// SPDX-License-Identifier: MIT

#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/stat_id_posix.h"
#include "platform/system_text.h"

namespace marloven {
namespace {

// The largest read buffer made at the start of a file.
constexpr size_t kReadChunk = 1 << 16;
// The smallest, so that a file that grows while it is read is read in
// chunks of some size.
constexpr size_t kSmallestReadBuffer = 256;
constexpr char kCtrlZ = 0x1A;

}  // namespace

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
  eof_ = error_ = nul_seen_ = zero_byte_ = false;
  reading_ = true;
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
      reading_ = false;
      return false;
    }
  }
}

bool InputFile::NextLine(std::string_view* line) {
  if (fd_ < 0 || error_ || zero_byte_) return false;
  size_t scanned = begin_;
  for (;;) {
    const char* start = buffer_.get() + scanned;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', end_ - scanned));
    // A zero byte of the line stops the reading at once, before the rest
    // of a line of any length is read.
    if (stop_at_zero_ && nul_seen_) {
      const size_t searched = lf ? static_cast<size_t>(lf - start) : end_ - scanned;
      if (std::memchr(start, '\0', searched) != nullptr) {
        zero_byte_ = true;
        reading_ = false;
        return false;
      }
    }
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
  reading_ = false;
  buffer_.reset();
  capacity_ = 0;
}

}  // namespace marloven
