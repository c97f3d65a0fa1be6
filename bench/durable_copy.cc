// SPDX-License-Identifier: MIT
// durable_copy [--bytes N] TARGET FILE...
//
// A reference for the benchmark: `cat FILE... > TARGET`, but with the
// output put in place the way marloven puts its own: written to a new file
// beside TARGET, its write-back started, synced, then renamed over TARGET,
// so that a crash leaves either the old TARGET or the whole new one. What
// this costs next to cat is what any tool pays for replacing a file safely,
// before it does any work on the bytes. With --bytes, only the first N
// bytes read are written (all are still read): a tool that reads as much
// as cat and writes N bytes pays at least this.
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

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  unsigned long long left = ~0ULL;  // bytes still to be written
  if (argc > 2 && std::strcmp(argv[1], "--bytes") == 0) {
    char* end = nullptr;
    left = std::strtoull(argv[2], &end, 10);
    if (*argv[2] == '\0' || *end != '\0') {
      std::fprintf(stderr, "durable_copy: --bytes takes a number\n");
      return 2;
    }
    first = 3;
  }
  if (argc - first < 2) {
    std::fprintf(stderr, "usage: durable_copy [--bytes N] TARGET FILE...\n");
    return 2;
  }
  const std::string target = argv[first];
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string temporary =
      folder + "." + target.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX";
  const int out = mkostemp(temporary.data(), O_CLOEXEC);
  if (out < 0) return Fail("cannot make a file beside " + target);

  std::vector<char> buffer(size_t{1} << 20);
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
      const size_t take =
          static_cast<unsigned long long>(n) < left ? static_cast<size_t>(n) : static_cast<size_t>(left);
      left -= take;
      if (!WriteAll(out, buffer.data(), take)) {
        unlink(temporary.c_str());
        return Fail("cannot write " + temporary);
      }
    }
    close(in);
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
