// SPDX-License-Identifier: MIT
// The state of one run, passed explicitly to everything that needs it.
#ifndef MARLOVEN_SOURCE_RUN_STATE_H_
#define MARLOVEN_SOURCE_RUN_STATE_H_

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "defines/define_list.h"
#include "defines/substitution.h"
#include "platform/console.h"
#include "platform/file_io.h"
#include "source/line_map.h"
#include "source/path_search.h"

namespace marloven {

/// The four switches of a run; each command-line option turns one off.
struct RunOptions {
  bool RemoveComments = true;
  bool RemoveIndents = true;
  bool RemoveBlankLines = true;
  bool DieOnSussText = true;
};

/// Faults a test can inject into a run.
struct FaultPlan {
  std::string fail_read_path;  // as opened; with fail_read_line
  long fail_read_line = 0;     // the read of this line of that file fails
  bool fail_output_close = false;
  bool crash_interpreter = false;
  bool skip_syntax_check = false;  // the run ends once the output is closed
};

/// One open file of the current chain of includes.
struct IncludeFrame {
  FileId id;
};

/// Deepest nesting of includes allowed; the main file is level 0.
inline constexpr size_t kMaxIncludeDepth = 200;

/// Longest line that substitution may produce.
inline constexpr size_t kDefaultMaxLine = size_t{256} << 20;

struct RunState {
  explicit RunState(Console& console_in, size_t max_line = kDefaultMaxLine)
      : console(console_in), substituter(max_line), max_line_length(max_line) {}

  Console& console;
  RunOptions options;
  long OutputLineCount = 0;
  long TotalLinesRead = 0;

  /// Texts for the built-in symbols; OutputPath, OutputBaseName and
  /// InputPath among them are the upper-case forms shown to the user.
  BuiltinTexts texts;
  std::string output_open_path;  // the output as given, which is created
  FileId output_id;

  SearchPaths search_paths;
  bool has_source_date_epoch = false;
  int64_t source_date_epoch = 0;

  DefineList define_list;
  Substituter substituter;
  size_t max_line_length;
  LineMap line_map;

  std::vector<IncludeFrame> include_chain;
  std::vector<std::string> opened_files;  // as opened, first-opened order
  std::unordered_set<std::string> opened_set;

  FaultPlan faults;
};

}  // namespace marloven

#endif  // MARLOVEN_SOURCE_RUN_STATE_H_
