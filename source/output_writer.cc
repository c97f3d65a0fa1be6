// SPDX-License-Identifier: MIT
#include "source/output_writer.h"

#include "source/line_map.h"

namespace marloven {

// Builds marker comments and source lines as text, sends them to the output file and records a
// line-map entry for each. The markers all pass through WriteOwn, which writes the text first and
// then records one entry per line feed, so a marker must end in a line feed for its last line to
// count. Source lines bypass it and record a single entry per call.
void OutputWriter::WriteOwn(std::string_view text, uint32_t file, long line) {
  file_.Write(text);
  for (char c : text) {
    if (c == '\n') line_map_.RecordOwn(file, line);
  }
}

// With arguments free of line feeds this records seven entries, six for the comment and one for
// the blank line; a line feed in an argument would add another.
void OutputWriter::WriteHeader(std::string_view version, std::string_view built_at,
                               std::string_view source, std::string_view destination) {
  std::string header = "/*\n * MARLOVEN VERSION: ";
  header.append(version);
  header += "\n * BUILT AT        : ";
  header.append(built_at);
  header += "\n * SOURCE          : ";
  header.append(source);
  header += "\n * DESTINATION     : ";
  header.append(destination);
  header += "\n */\n\n";
  WriteOwn(header, 0, 1);
}

void OutputWriter::WriteFileStart(uint32_t file, std::string_view path, std::string_view time) {
  std::string marker = "/* @ START FILE: ";
  marker.append(path);
  marker += " (";
  marker.append(time);
  marker += ") */\n";
  WriteOwn(marker, file, 1);
}

void OutputWriter::WriteFileEnd(uint32_t file, std::string_view path, long lines_read) {
  std::string marker = "/* @ END   FILE: ";
  marker.append(path);
  marker += " (processed " + std::to_string(lines_read) + " lines) */\n";
  // An empty file has no last line: its first stands for it.
  WriteOwn(marker, file, lines_read > 0 ? lines_read : 1);
}

namespace {

std::string IncludeMarker(const char* direction, std::string_view path, long line) {
  std::string marker = "/* @ FILE";
  marker += direction;
  marker += ": ";
  marker.append(path);
  marker += ", LINE: " + std::to_string(line) + " */\n";
  return marker;
}

}  // namespace

void OutputWriter::WriteIncludeStart(uint32_t file, std::string_view path, long line) {
  WriteOwn(IncludeMarker(">", path, line), file, line);
}

void OutputWriter::WriteIncludeEnd(uint32_t file, std::string_view path, long line) {
  WriteOwn(IncludeMarker("<", path, line), file, line);
}

// Exactly one entry is recorded whatever the text holds, since its line feeds are not counted
// here.
void OutputWriter::WriteSourceLine(uint32_t file, long line, std::string_view text) {
  file_.WriteLine(text);
  line_map_.RecordSource(file, line);
}

const char* CommentBreakerIn(std::string_view name) {
  if (name.find("*/") != std::string_view::npos) return "\"*/\"";
  if (name.find("/*") != std::string_view::npos) return "\"/*\"";
  if (name.find('\n') != std::string_view::npos) return "a line feed";
  if (name.find('\r') != std::string_view::npos) return "a carriage return";
  // Open Object Rexx reads a Ctrl-Z as the end of the program.
  if (name.find('\x1a') != std::string_view::npos) return "a Ctrl-Z";
  return nullptr;
}

// Bytes other than these three are copied unchanged, so the result is for display and may be
// longer than the name.
std::string ShownName(std::string_view name) {
  std::string shown;
  for (char c : name) {
    if (c == '\n') {
      shown += "\\n";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (c == '\x1a') {
      shown += "^Z";
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace marloven
