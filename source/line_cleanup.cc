// SPDX-License-Identifier: MIT

#include "source/line_cleanup.h"

#include <algorithm>

#include "text/white_space.h"

namespace marloven {

void CutAndTrimRight(std::string* text, std::string_view marker) {
  if (!marker.empty()) {
    size_t at = text->find(marker);
    if (at != std::string::npos) text->resize(at);
  }
  size_t end = text->size();
  while (end > 0 && IsWhiteSpace((*text)[end - 1])) --end;
  text->resize(end);
}

bool RemoveInlineComments(std::string* text, CommentJoins* joins) {
  // One pass that compacts the text in place. Removing a comment can join a
  // "/" before it and a "*" after it into a new opening, which the restart
  // from the start of the line would find first; that is the only place
  // before the read position where an opening can appear.
  std::string& s = *text;
  const size_t size = s.size();
  size_t write = 0;
  size_t read = 0;
  bool removed = false;
  if (joins != nullptr) *joins = CommentJoins{};
  while (read < size) {
    size_t close_from;
    bool joined = write > 0 && s[write - 1] == '/' && s[read] == '*';
    size_t open = std::string::npos;
    if (joined) {
      close_from = read + 1;
    } else {
      open = s.find("/*", read);
      if (open == std::string::npos) break;
      close_from = open + 2;
    }
    size_t close = s.find("*/", close_from);
    if (close == std::string::npos) break;
    if (joined) {
      --write;
    } else {
      std::copy(s.begin() + read, s.begin() + open, s.begin() + write);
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
  std::copy(s.begin() + read, s.end(), s.begin() + write);
  s.resize(write + (size - read));
  CutAndTrimRight(text, kRemarkMarker);
  return true;
}

}  // namespace marloven
