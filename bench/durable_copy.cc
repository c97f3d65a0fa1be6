// SPDX-License-Identifier: MIT
// durable_copy [--crlf] [--bytes N] TARGET FILE...
//
// A reference for the benchmark: `cat FILE... > TARGET`, but with the
// output put in place the way marloven puts its own: written to a new file
// beside TARGET, its write-back started, synced, then renamed over TARGET,
// so that a crash leaves either the old TARGET or the whole new one. What
// this costs next to cat is what any tool pays for replacing a file safely,
// before it does any work on the bytes. With --bytes, only the first N
// bytes read are written (all are still read): a tool that reads as much
// as cat and writes N bytes pays at least this. With --crlf, every line
// feed is written as CR LF, a line at a time through an output buffer of
// its own, the least work a tool that writes the lines of a text with CR
// LF ends does on them (--bytes then counts the bytes written).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int Fail(const std::string& what) {
  std::fprintf(stderr, "durable_copy: %s: %s\n", what.c_str(), std::strerror(errno));
  return 1;
}

constexpr size_t kBufferSize = size_t{1} << 20;

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Writes what it is given to `fd`, at most `left` bytes of it, with each
// line feed turned into CR LF when `crlf` is set.
class Output {
 public:
  Output(int fd, bool crlf, unsigned long long left) : fd_(fd), crlf_(crlf), left_(left) {
    if (crlf_) buffer_.resize(kBufferSize);
  }

  bool Write(const char* data, size_t size) {
    if (!crlf_) {
      const size_t take = size < left_ ? size : static_cast<size_t>(left_);
      left_ -= take;
      return WriteAll(fd_, data, take);
    }
    const char* const end = data + size;
    while (data < end) {
      const char* line_feed = static_cast<const char*>(std::memchr(data, '\n', end - data));
      const size_t length = (line_feed != nullptr ? line_feed : end) - data;
      if (!Put(data, length)) return false;
      if (line_feed == nullptr) break;
      if (!Put("\r\n", 2)) return false;
      data = line_feed + 1;
    }
    return true;
  }

  bool Flush() {
    const bool ok = WriteAll(fd_, buffer_.data(), used_);
    used_ = 0;
    return ok;
  }

 private:
  bool Put(const char* data, size_t size) {
    if (size > left_) size = static_cast<size_t>(left_);
    left_ -= size;
    if (used_ + size > buffer_.size()) {
      if (!Flush()) return false;
      if (size > buffer_.size()) return WriteAll(fd_, data, size);
    }
    std::memcpy(buffer_.data() + used_, data, size);
    used_ += size;
    return true;
  }

  int fd_;
  bool crlf_;
  unsigned long long left_;  // bytes still to be written
  std::vector<char> buffer_;
  size_t used_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  unsigned long long left = ~0ULL;  // bytes to be written at most
  bool crlf = false;
  for (;;) {
    if (first < argc && std::strcmp(argv[first], "--crlf") == 0) {
      crlf = true;
      ++first;
    } else if (first + 1 < argc && std::strcmp(argv[first], "--bytes") == 0) {
      char* end = nullptr;
      left = std::strtoull(argv[first + 1], &end, 10);
      if (*argv[first + 1] == '\0' || *end != '\0') {
        std::fprintf(stderr, "durable_copy: --bytes takes a number\n");
        return 2;
      }
      first += 2;
    } else {
      break;
    }
  }
  if (argc - first < 2) {
    std::fprintf(stderr, "usage: durable_copy [--crlf] [--bytes N] TARGET FILE...\n");
    return 2;
  }
  const std::string target = argv[first];
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string temporary =
      folder + "." + target.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX";
  const int out = mkostemp(temporary.data(), O_CLOEXEC);
  if (out < 0) return Fail("cannot make a file beside " + target);

  std::vector<char> buffer(kBufferSize);
  Output output(out, crlf, left);
  for (int i = first + 1; i < argc; ++i) {
    const int in = open(argv[i], O_RDONLY | O_CLOEXEC);
    if (in < 0) {
      unlink(temporary.c_str());
      return Fail(std::string("cannot open ") + argv[i]);
    }
    for (;;) {
      const ssize_t n = read(in, buffer.data(), buffer.size());
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        unlink(temporary.c_str());
        return Fail(std::string("cannot read ") + argv[i]);
      }
      if (!output.Write(buffer.data(), static_cast<size_t>(n))) {
        unlink(temporary.c_str());
        return Fail("cannot write " + temporary);
      }
    }
    close(in);
  }
  if (!output.Flush()) {
    unlink(temporary.c_str());
    return Fail("cannot write " + temporary);
  }
#ifdef __linux__
  // Write-back starts at once, as marloven starts it before its check.
  (void)sync_file_range(out, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
  if (fsync(out) != 0 || close(out) != 0) {
    unlink(temporary.c_str());
    return Fail("cannot sync " + temporary);
  }
  if (rename(temporary.c_str(), target.c_str()) != 0) {
    unlink(temporary.c_str());
    return Fail("cannot rename " + temporary + " to " + target);
  }
  return 0;
}
