// SPDX-License-Identifier: MIT

#include "source/line_cleanup.h"

#include <cstring>

#include "text/white_space.h"

namespace marloven {
namespace {

constexpr size_t kNone = std::string::npos;

// The position of the first `first` followed by `second` in s[from, size),
// or kNone.
size_t FindPair(const char* s, size_t from, size_t size, char first, char second) {
  while (from + 1 < size) {
    const void* hit = std::memchr(s + from, first, size - 1 - from);
    if (hit == nullptr) return kNone;
    const size_t at = static_cast<size_t>(static_cast<const char*>(hit) - s);
    if (s[at + 1] == second) return at;
    from = at + 1;
  }
  return kNone;
}

// The size of s[0, size) once cut at the first ";;" (when there is one)
// and trimmed of trailing white space.
size_t CutAndTrimmedSize(const char* s, size_t size, std::string_view marker) {
  size_t end = size;
  if (marker.size() == 2) {
    end = FindPair(s, 0, size, marker[0], marker[1]);
    if (end == kNone) end = size;
  } else if (!marker.empty()) {
    end = std::string_view(s, size).find(marker);
    if (end == kNone) end = size;
  }
  while (end > 0 && IsWhiteSpaceInRun(s[end - 1])) --end;
  return end;
}

}  // namespace

void CutAndTrimRight(std::string* text, std::string_view marker) {
  text->resize(CutAndTrimmedSize(text->data(), text->size(), marker));
}

bool RemoveInlineComments(std::string* text, CommentJoins* joins) {
  // One pass that compacts the text in place. Removing a comment can join a
  // "/" before it and a "*" after it into a new opening, which the restart
  // from the start of the line would find first; that is the only place
  // before the read position where an opening can appear.
  char* s = text->data();
  const size_t size = text->size();
  size_t write = 0;
  size_t read = 0;
  bool removed = false;
  if (joins != nullptr) {
    joins->count = 0;
    joins->more = false;
  }
  while (read < size) {
    size_t close_from;
    bool joined = write > 0 && s[write - 1] == '/' && s[read] == '*';
    size_t open = kNone;
    if (joined) {
      close_from = read + 1;
    } else {
      open = FindPair(s, read, size, '/', '*');
      if (open == kNone) break;
      close_from = open + 2;
    }
    const size_t close = FindPair(s, close_from, size, '*', '/');
    if (close == kNone) break;
    if (joined) {
      --write;
    } else {
      // Until the first removal, what is kept stands in its place already.
      if (write != read) std::memmove(s + write, s + read, open - read);
      write += open - read;
    }
    read = close + 2;
    removed = true;
    if (joins != nullptr) {
      if (joins->count < CommentJoins::kMax) {
        joins->at[joins->count++] = write;
      } else {
        joins->more = true;
      }
    }
  }
  if (!removed) return false;
  if (read < size) std::memmove(s + write, s + read, size - read);
  text->resize(CutAndTrimmedSize(s, write + (size - read), kRemarkMarker));
  return true;
}

}  // namespace marloven
