// SPDX-License-Identifier: MIT

#include "source/line_cleanup.h"

#include <cstring>

#include "text/short_copy.h"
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

// The size of s[0, size) without its trailing white space.
size_t TrimmedSize(const char* s, size_t size) {
  while (size > 0 && IsWhiteSpaceInRun(s[size - 1])) --size;
  return size;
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
  return TrimmedSize(s, end);
}

}  // namespace

void CutAndTrimRight(std::string* text, std::string_view marker) {
  text->resize(CutAndTrimmedSize(text->data(), text->size(), marker));
}

namespace {

// The rest of TakeOut, once the comment at [open, read) went and more of
// the line follows it. One pass that copies what is kept. Removing a
// comment can join a "/" before it and a "*" after it into a new opening,
// which the restart from the start of the line would find first; that is
// the only place before the read position where an opening can appear.
// Only where a removal joins two bytes can a ";;" or an operator appear; a
// pair whose second byte is ";", "&" or "=" stays as it is once made.
template <bool kStopAtRemark>
[[gnu::noinline]] std::string_view CopyKept(std::string_view line, size_t open, size_t read,
                                            char* out, CommentJoins* joins) {
  const char* const s = line.data();
  const size_t size = line.size();
  CopyShort(out, s, open);
  size_t write = open;
  while (read < size) {
    // out[write - 1] and s[read] now stand side by side.
    if (joins->count < CommentJoins::kMax) {
      joins->at[joins->count++] = write;
    } else {
      joins->more = true;
    }
    if (write > 0) {
      const char before = out[write - 1];
      const char after = s[read];
      if (kStopAtRemark && before == ';' && after == ';') {
        // A remark begins here: nothing before it changes any more.
        return std::string_view(out, TrimmedSize(out, write - 1));
      }
      if ((before == '&' && after == '&') || (before == '!' && after == '=')) {
        joins->operator_pair = true;
      }
      if (before == '/' && after == '*') {
        const size_t close = FindPair(s, read + 1, size, '*', '/');
        if (close == kNone) break;
        --write;
        read = close + 2;
        continue;
      }
    }
    open = FindPair(s, read, size, '/', '*');
    if (open == kNone) break;
    const size_t close = FindPair(s, open + 2, size, '*', '/');
    if (close == kNone) break;
    CopyShort(out + write, s + read, open - read);
    write += open - read;
    read = close + 2;
  }
  CopyShort(out + write, s + read, size - read);
  write += size - read;
  return std::string_view(out, TrimmedSize(out, write));
}

// TakeOutComments, which stops at a ";;" a removal makes when
// kStopAtRemark; else it goes on to the end, for a line that may hold a
// ";;" of its own (and the operators it tells of may then stand past it).
template <bool kStopAtRemark>
bool TakeOut(std::string_view line, size_t open, size_t close, char* scratch,
             std::string_view* result, CommentJoins* joins) {
  const char* const s = line.data();
  const size_t size = line.size();
  if (close == 0) {
    close = FindPair(s, open + 2, size, '*', '/');
    if (close == kNone) return false;
  }
  joins->count = 0;
  joins->more = false;
  joins->operator_pair = false;
  if (close + 2 == size) {
    // The usual line: one comment that ends it leaves its beginning.
    *result = std::string_view(s, TrimmedSize(s, open));
  } else {
    *result = CopyKept<kStopAtRemark>(line, open, close + 2, scratch, joins);
  }
  return true;
}

}  // namespace

bool TakeOutCommentsFrom(std::string_view line, size_t open, size_t close, char* scratch,
                         std::string_view* result, CommentJoins* joins) {
  return TakeOut<true>(line, open, close, scratch, result, joins);
}

bool RemoveInlineComments(std::string* text, CommentJoins* joins) {
  CommentJoins own;
  if (joins == nullptr) joins = &own;
  std::string scratch(text->size(), '\0');
  std::string_view result;
  const size_t open = FindPair(text->data(), 0, text->size(), '/', '*');
  if (open == kNone || !TakeOut<false>(*text, open, 0, scratch.data(), &result, joins)) {
    return false;
  }
  // The text may hold a ";;" of its own: the cut is looked for again.
  const size_t size = CutAndTrimmedSize(result.data(), result.size(), kRemarkMarker);
  if (result.data() == text->data()) {
    text->resize(size);
  } else {
    text->assign(result.data(), size);
  }
  return true;
}

}  // namespace marloven
