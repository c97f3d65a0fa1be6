// SPDX-License-Identifier: MIT
// What the source processor works with while it turns the main file and its
// includes into output lines: the options, the definitions, the texts of
// the built-in symbols, the line map, the chain of open includes and the
// console. The driver owns one and reads the results from it.
#ifndef MARLOVEN_SOURCE_SOURCE_STATE_H_
#define MARLOVEN_SOURCE_SOURCE_STATE_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "defines/define_list.h"
#include "defines/substitution.h"
#include "platform/console.h"
#include "platform/file_status.h"
#include "platform/file_system.h"
#include "source/diagnostics.h"
#include "source/line_map.h"
#include "source/line_scan.h"
#include "source/path_search.h"

namespace marloven {

/// The four switches of a run; each command-line option turns one off.
struct RunOptions {
  bool RemoveComments = true;
  bool RemoveIndents = true;
  bool RemoveBlankLines = true;
  bool DieOnSussText = true;
};

/// Where the run's times come from.
struct TimeSource {
  bool has_source_date_epoch = false;  // times are then shown in UTC
  int64_t source_date_epoch = 0;       // and file times clamped to this
};

/// One source file opened by the run (each #include that reached a file
/// makes one, in the order opened); its index is the file's number in the
/// line map.
struct SourceRecord {
  std::string opened_path;  // the name the file was opened by, in its own letter case
  std::string shown_path;   // that name in upper case, as markers and messages show it
  FileId id;
  uint32_t included_by = kNotIncluded;  // the entry of the file that includes it
  long included_at = 0;                 // the line of that file that includes it
  static constexpr uint32_t kNotIncluded = UINT32_MAX;  // the main file
};

/// Where the output goes, which no source may be.
struct OutputPlace {
  std::string target;  // the output's name after its symbolic links
  FileId replaced;     // the file at that name when the run started, if any
  FileId written;      // the file being written (moved to the name at the end)
  /// Set when an include named the output: the file at the output's name
  /// is then one the run was asked to read, and is never replaced.
  bool named_as_source = false;
};

/// One open file of the current chain of includes.
struct IncludeFrame {
  FileId id;
  uint32_t source;  // its entry in SourceState::sources
};

/// A definition given on the command line (-DNAME or -DNAME=VALUE).
struct CommandLineDefinition {
  std::string name;
  std::string value;  // empty: as #define NAME alone
};

/// Deepest nesting of includes allowed; the main file is level 0.
inline constexpr size_t kMaxIncludeDepth = 200;

/// Longest line that substitution may produce.
inline constexpr size_t kDefaultMaxLine = size_t{256} << 20;

struct SourceState {
  SourceState(Console& console_in, FileSystem& files_in, size_t max_line)
      : console(console_in),
        files(files_in),
        substituter(max_line),
        max_line_length(max_line) {}

  Console& console;
  Diagnostics diagnostics;
  FileSystem& files;  // sources are read through it
  RunOptions options;
  TimeSource time;
  SearchPaths search_paths;
  /// Made in order before the main file's first line.
  std::vector<CommandLineDefinition> command_line_definitions;

  /// Texts for the built-in symbols; OutputPath, OutputBaseName and
  /// InputPath among them are the upper-case forms shown to the user.
  BuiltinTexts texts;
  OutputPlace output;

  DefineList define_list;
  Substituter substituter;
  LineScanner line_scanner;  // knows the first bytes of the names
  size_t max_line_length;
  LineMap line_map;
  long TotalLinesRead = 0;

  std::vector<IncludeFrame> include_chain;
  /// Every source file opened, in the order opened. An entry's index is
  /// also its file number in line_map: AddSource makes both.
  std::vector<SourceRecord> sources;

  /// Adds `record` to sources and its file to line_map; returns the number
  /// that names it in both.
  uint32_t AddSource(SourceRecord record) {
    const uint32_t number = line_map.AddFile(record.shown_path);
    sources.push_back(std::move(record));
    return number;
  }
};

}  // namespace marloven

#endif  // MARLOVEN_SOURCE_SOURCE_STATE_H_
