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
// feed is written as CR LF, through an output buffer of its own: about the
// least work a tool that writes the lines of a text with CR LF ends does
// on them (--bytes then counts the bytes written).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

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
// line feed turned into CR LF when `crlf` is set. The line feeds are found
// 32 bytes at a time (AVX2) or eight (elsewhere), and each line is copied
// in steps of 16 bytes that may run past its end (the buffers have room
// for that), so that a line costs a few word operations, not two calls.
class Output {
 public:
  static constexpr size_t kSlack = 32;  // bytes a copy or a search may run past the end

  Output(int fd, bool crlf, unsigned long long left) : fd_(fd), crlf_(crlf), left_(left) {
    if (crlf_) buffer_.resize(kBufferSize + kSlack);
  }

  // `data` has kSlack readable bytes after `size`.
  bool Write(const char* data, size_t size) {
    if (!crlf_) return WriteCounted(data, size);
    size_t start = 0;  // where the line at hand begins
#if defined(__x86_64__) && defined(__GNUC__)
    const bool ok = __builtin_cpu_supports("avx2") ? SplitAvx2(data, size, &start)
                                                   : Split(data, size, &start);
#else
    const bool ok = Split(data, size, &start);
#endif
    // The last line of a read goes on with the next read.
    return ok && Put(data + start, size - start);
  }

  bool Flush() {
    const bool ok = WriteCounted(buffer_.data(), used_);
    used_ = 0;
    return ok;
  }

 private:
  static constexpr uint64_t kOnes = 0x0101010101010101ull;

  // Puts each line of data[*start, size) that ends with a line feed, eight
  // bytes looked at a time; *start is then where the rest begins.
  bool Split(const char* data, size_t size, size_t* start) {
    for (size_t word = 0; word < size; word += 8) {
      uint64_t bytes;
      std::memcpy(&bytes, data + word, 8);
      const uint64_t x = bytes ^ (kOnes * '\n');
      // The high bit of each byte that is a line feed.
      uint64_t feeds = ~(((x & (kOnes * 0x7F)) + kOnes * 0x7F) | x) & (kOnes * 0x80);
      if (size - word < 8) feeds &= (uint64_t{1} << ((size - word) * 8)) - 1;
      if (!PutLines(data, word, feeds, 8, start)) return false;
    }
    return true;
  }

#if defined(__x86_64__) && defined(__GNUC__)
  // The same, 32 bytes at a time (reads up to 31 bytes past `size`).
  [[gnu::target("avx2")]] bool SplitAvx2(const char* data, size_t size, size_t* start) {
    const __m256i line_feed = _mm256_set1_epi8('\n');
    for (size_t block = 0; block < size; block += 32) {
      const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + block));
      uint64_t feeds = static_cast<uint32_t>(
          _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, line_feed)));
      if (size - block < 32) feeds &= (uint64_t{1} << (size - block)) - 1;
      if (!PutLines(data, block, feeds, 1, start)) return false;
    }
    return true;
  }
#endif

  // Puts the lines ending at the line feeds of `feeds` (one bit for each,
  // `step` bits a byte, from data[from]).
  bool PutLines(const char* data, size_t from, uint64_t feeds, unsigned step, size_t* start) {
    while (feeds != 0) {
      const size_t at = from + static_cast<size_t>(__builtin_ctzll(feeds)) / step;
      feeds &= feeds - 1;
      if (!PutLine(data + *start, at - *start)) return false;
      *start = at + 1;
    }
    return true;
  }

  // Puts a line and CR LF into the buffer.
  bool PutLine(const char* line, size_t size) {
    if (used_ + size + 2 > kBufferSize) {
      if (!Flush()) return false;
      if (size + 2 > kBufferSize) return Put(line, size) && Put("\r\n", 2);
    }
    char* to = buffer_.data() + used_;
    for (size_t k = 0; k < size; k += 16) std::memcpy(to + k, line + k, 16);
    to[size] = '\r';
    to[size + 1] = '\n';
    used_ += size + 2;
    return true;
  }

  bool Put(const char* data, size_t size) {
    if (used_ + size > kBufferSize) {
      if (!Flush()) return false;
      if (size > kBufferSize) return WriteCounted(data, size);
    }
    std::memcpy(buffer_.data() + used_, data, size);
    used_ += size;
    return true;
  }

  bool WriteCounted(const char* data, size_t size) {
    if (size > left_) size = static_cast<size_t>(left_);
    left_ -= size;
    return WriteAll(fd_, data, size);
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

  std::vector<char> buffer(kBufferSize + Output::kSlack);
  Output output(out, crlf, left);
  for (int i = first + 1; i < argc; ++i) {
    const int in = open(argv[i], O_RDONLY | O_CLOEXEC);
    if (in < 0) {
      unlink(temporary.c_str());
      return Fail(std::string("cannot open ") + argv[i]);
    }
    for (;;) {
      const ssize_t n = read(in, buffer.data(), kBufferSize);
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
