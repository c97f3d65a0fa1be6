// SPDX-License-Identifier: MIT
// The one writer of the command file's lines: the header, the four marker
// comments and the source lines, each recorded in the line map as it is
// written, so that the count of output lines cannot drift from the file.
#ifndef MARLOVEN_SOURCE_OUTPUT_WRITER_H_
#define MARLOVEN_SOURCE_OUTPUT_WRITER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/output_file.h"
#include "source/line_map.h"

namespace marloven {

class OutputWriter {
 public:
  OutputWriter(OutputFile& file, LineMap& line_map) : file_(file), line_map_(line_map) {}

  /// The seven-line header comment and the blank line after it; in the
  /// line map they stand for line 1 of the main file (the map's file 0).
  void WriteHeader(std::string_view version, std::string_view built_at, std::string_view source,
                   std::string_view destination);

  /// The START FILE marker of the file shown as `path`, line-map file
  /// `file`, with its time; it stands for the file's line 1.
  void WriteFileStart(uint32_t file, std::string_view path, std::string_view time);

  /// The END FILE marker of `path`, with the number of its lines read; it
  /// stands for the file's last line.
  void WriteFileEnd(uint32_t file, std::string_view path, long lines_read);

  /// The FILE> and FILE< markers around the file included by line `line`
  /// of the file shown as `path`, line-map file `file`; they stand for
  /// that line.
  void WriteIncludeStart(uint32_t file, std::string_view path, long line);
  void WriteIncludeEnd(uint32_t file, std::string_view path, long line);

  /// `text` as one output line, from line `line` of line-map file `file`.
  void WriteSourceLine(uint32_t file, long line, std::string_view text);

  /// The same for a `text` that holds no line feed, as most lines: it goes
  /// into the output buffer as it stands.
  void WriteSourceTextLine(uint32_t file, long line, std::string_view text) {
    file_.WriteTextLine(text);
    line_map_.RecordSource(file, line);
  }

  /// Where a source line may be put in place, *size bytes long at most,
  /// before EndSourceLineInRoom.
  char* LineRoom(size_t* size) { return file_.LineRoom(size); }

  /// Writes as WriteSourceTextLine does the `size` bytes put at LineRoom's
  /// place, which hold no line feed.
  void EndSourceLineInRoom(uint32_t file, long line, size_t size) {
    file_.EndLineInRoom(size);
    line_map_.RecordSource(file, line);
  }

  /// Output lines written so far: the line map, which starts empty, has
  /// one for each.
  long lines() const { return line_map_.lines(); }

 private:
  // Writes the tool's own `text`, counting each line it ends; each stands
  // for line `line` of line-map file `file`.
  void WriteOwn(std::string_view text, uint32_t file, long line);

  OutputFile& file_;
  LineMap& line_map_;
};

/// What in `name` would break a comment of the output that holds it: "/*"
/// (opening a nested comment), "*/" (closing it early), a line end (adding
/// a line) or a Ctrl-Z (ending the program, for Open Object Rexx). Null
/// when nothing would.
const char* CommentBreakerIn(std::string_view name);

/// `name` as shown in a message about it: a line feed or carriage return
/// shown as "\n" or "\r", so that the message keeps its lines, and a
/// Ctrl-Z, which a terminal does not show, as "^Z".
std::string ShownName(std::string_view name);

}  // namespace marloven

#endif  // MARLOVEN_SOURCE_OUTPUT_WRITER_H_
