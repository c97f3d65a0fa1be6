// SPDX-License-Identifier: MIT
#include "syntax_check/rexx_error_text.h"

namespace marloven {
namespace {

constexpr long kLargestLine = 1000000000L;

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// Reads the digits at *pos into *number (at most kLargestLine); returns
// false when there are none.
bool ReadNumber(std::string_view text, size_t* pos, long* number) {
  size_t at = *pos;
  long value = 0;
  while (at < text.size() && IsDigit(text[at])) {
    value = value * 10 + (text[at] - '0');
    if (value > kLargestLine) value = kLargestLine;
    ++at;
  }
  if (at == *pos) return false;
  *pos = at;
  *number = value;
  return true;
}

bool Skip(std::string_view text, size_t* pos, std::string_view expected) {
  if (text.substr(*pos, expected.size()) != expected) return false;
  *pos += expected.size();
  return true;
}

void SkipBlanks(std::string_view text, size_t* pos) {
  while (*pos < text.size() && text[*pos] == ' ') ++*pos;
}

// Where a location report starts at or after `from` when the program name
// is not the one given (Regina prints "" for a name it cannot make
// absolute): for a quoted name just after the first quote that is followed
// by ", line L:" or ":", for an unquoted one at the first " line L:".
size_t FindLocation(std::string_view line, size_t from, bool quoted) {
  for (size_t at = from; at < line.size(); ++at) {
    size_t pos = at;
    if (quoted && !Skip(line, &pos, "\"")) continue;
    size_t probe = pos;
    if (quoted) Skip(line, &probe, ",");
    long number = 0;
    if (Skip(line, &probe, " line ") && ReadNumber(line, &probe, &number) &&
        Skip(line, &probe, ":")) {
      return pos;
    }
    probe = pos;
    if (quoted && Skip(line, &probe, ":")) return pos;
  }
  return std::string_view::npos;
}

// Reads "[, ]line L: TEXT" or ": TEXT" at `pos` of the first error line.
void ReadLocationAndText(std::string_view line, size_t pos, RexxErrorReport* report) {
  size_t at = pos;
  Skip(line, &at, ",");
  long number = 0;
  if (Skip(line, &at, " line ") && ReadNumber(line, &at, &number)) {
    report->line = number;
    pos = at;
  }
  if (!Skip(line, &pos, ":")) return;
  SkipBlanks(line, &pos);
  report->text = std::string(line.substr(pos));
}

// Reads the part of the first error line that follows "Error N running ".
void ReadRunningPart(std::string_view line, size_t pos, std::string_view program,
                     RexxErrorReport* report) {
  const bool quoted = pos < line.size() && line[pos] == '"';
  size_t after = pos;
  if (quoted ? Skip(line, &after, "\"") && Skip(line, &after, program) && Skip(line, &after, "\"")
             : Skip(line, &after, program)) {
    size_t probe = after;
    if (Skip(line, &probe, ":") || Skip(line, &probe, ", line ") || Skip(line, &probe, " line ")) {
      ReadLocationAndText(line, after, report);
      return;
    }
  }
  size_t found = FindLocation(line, quoted ? pos + 1 : pos, quoted);
  if (found != std::string_view::npos) ReadLocationAndText(line, found, report);
}

// Whether `line` is "Error N" followed by " running " or ":"; fills the
// number's text and the position after it.
bool IsFirstErrorLine(std::string_view line, std::string* number, size_t* pos) {
  size_t at = 0;
  long value = 0;
  if (!Skip(line, &at, "Error ")) return false;
  size_t digits = at;
  if (!ReadNumber(line, &at, &value)) return false;
  if (at >= line.size() || (line[at] != ':' && line.substr(at, 9) != " running ")) return false;
  *number = std::string(line.substr(digits, at - digits));
  *pos = at;
  return true;
}

// The line of `messages` that starts at `begin` (without its line feed).
std::string_view LineAt(std::string_view messages, size_t begin) {
  size_t end = messages.find('\n', begin);
  if (end == std::string_view::npos) end = messages.size();
  return messages.substr(begin, end - begin);
}

}  // namespace

bool operator==(const RexxErrorReport& a, const RexxErrorReport& b) {
  return a.line == b.line && a.code == b.code && a.text == b.text && a.detail == b.detail;
}

RexxErrorReport ReadRexxErrorText(std::string_view messages, std::string_view program) {
  RexxErrorReport report;
  size_t begin = 0;
  size_t pos = 0;
  std::string_view line;
  for (;; begin += line.size() + 1) {
    if (begin >= messages.size()) return report;
    line = LineAt(messages, begin);
    if (IsFirstErrorLine(line, &report.code, &pos)) break;
  }
  if (Skip(line, &pos, " running ")) {
    ReadRunningPart(line, pos, program, &report);
  } else {
    ReadLocationAndText(line, pos, &report);
  }

  // The detail line, "Error N.M: TEXT", runs to the end of the messages.
  const size_t next = begin + line.size() + 1;
  if (next < messages.size()) {
    std::string_view rest = messages.substr(next);
    if (!rest.empty() && rest.back() == '\n') rest.remove_suffix(1);
    size_t at = 0;
    long minor = 0;
    if (Skip(rest, &at, "Error " + report.code + ".") && ReadNumber(rest, &at, &minor) &&
        Skip(rest, &at, ":")) {
      report.code = std::string(rest.substr(6, at - 7));
      SkipBlanks(rest, &at);
      report.detail = std::string(rest.substr(at));
    }
  }
  if (report.line == 0) {
    // Regina's parse failures name the line only in their detail.
    constexpr std::string_view kMarker = "error at line ";
    size_t at = report.detail.find(kMarker);
    if (at != std::string::npos) {
      at += kMarker.size();
      long number = 0;
      if (ReadNumber(report.detail, &at, &number)) report.line = number;
    }
  }
  return report;
}

}  // namespace marloven
