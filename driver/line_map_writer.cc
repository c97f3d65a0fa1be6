// SPDX-License-Identifier: MIT

#include "driver/line_map_writer.h"

#include "driver/depfile.h"
#include "driver/run_state.h"
#include "platform/replacing_file.h"
#include "platform/console.h"
#include "platform/exit_codes.h"
#include "platform/file_status.h"
#include "source/diagnostics.h"
#include "source/line_map_file.h"

namespace marloven {

namespace {

// True when `a` and `b` name one file, or would once it is written: two
// spellings of one name, or links to it, reach one entry of one folder.
bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  FileId a_id, b_id;
  if (StatPath(a, &a_id) != PathKind::kMissing && StatPath(b, &b_id) != PathKind::kMissing) {
    return a_id.SameFileAs(b_id);
  }
  std::string b_entry;
  int ignored;
  return FollowSymbolicLinks(b, &b_entry, &ignored) && NamesTheSameEntry(a, b_entry);
}

}  // namespace

int WriteLineMap(RunState& run, const std::string& path, const std::string& dependency_file) {
  if (path.empty()) return 0;
  const Diagnostics& diagnostics = run.source.diagnostics;
  if (IsRunFile(run, path)) {
    Report(run.console, diagnostics, nullptr,
           FormatText("ERROR: The line map \"%s\" is the output file or a source file\a\a\n\n",
                      path.c_str()));
    return kExitCannotOpen;
  }
  if (!dependency_file.empty() && SameFile(path, dependency_file)) {
    Report(run.console, diagnostics, nullptr,
           FormatText("ERROR: The line map \"%s\" is the dependency file\a\a\n\n", path.c_str()));
    return kExitCannotOpen;
  }
  LineMapTable table;
  for (const SourceRecord& source : run.source.sources) {
    if (const char* reason = LineMapCannotName(source.opened_path)) {
      Report(run.console, diagnostics, nullptr,
             FormatText("ERROR: The line map cannot name \"%s\": %s\a\a\n\n",
                        source.shown_path.c_str(), reason));
      return kExitCannotOpen;
    }
    table.files.push_back(source.opened_path);
  }
  // The tool's own lines are written as the places they stand for, so that
  // --trace shows an error at one where the build showed it.
  table.ranges = run.source.line_map.Ranges(true);
  std::string error;
  if (!WriteFileAtomically(path, FormatLineMapFile(table, run.output_open_path), &error,
                           *run.system.files)) {
    Report(run.console, diagnostics, nullptr,
           FormatText("ERROR: Cannot write the line map \"%s\" (%s)\a\a\n\n", path.c_str(),
                      error.c_str()));
    return kExitCannotOpen;
  }
  return 0;
}

}  // namespace marloven
