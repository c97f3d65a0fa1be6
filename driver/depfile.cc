// SPDX-License-Identifier: MIT

#include "driver/depfile.h"

#include "platform/replacing_file.h"
#include "platform/console.h"
#include "platform/exit_codes.h"
#include "source/diagnostics.h"
#include "platform/file_status.h"
#include "driver/run_state.h"

namespace marloven {
namespace {

// The width past which GCC continues a rule on a new line.
constexpr size_t kRuleColumns = 72;

// Appends `name` to the rule being built in *rule, after a blank unless it
// is the first word, continuing the line first when the name would pass the
// width. *column counts the characters of the current line.
void AppendWord(std::string* rule, size_t* column, std::string_view name) {
  if (*column > 0) {
    if (*column + name.size() > kRuleColumns) {
      *rule += " \\\n";
      *column = 0;
    }
    *rule += ' ';
    ++*column;
  }
  rule->append(name);
  *column += name.size();
}

}  // namespace

bool IsRunFile(const RunState& run, const std::string& path) {
  // Before it is moved into place, the output is the name it goes to.
  const std::string& target = run.source.output.target;
  if (!target.empty() && NamesTheSameEntry(path, target)) return true;
  FileId id;
  if (StatPath(path, &id) == PathKind::kMissing) return false;
  if (id.SameFileAs(run.output_id) || id.SameFileAs(run.source.output.written)) return true;
  for (const std::string& source : run.opened_files) {
    FileId source_id;
    if (StatPath(source, &source_id) != PathKind::kMissing && id.SameFileAs(source_id)) {
      return true;
    }
  }
  return false;
}

DependencyOutput ParseDependencyOutput(std::string_view value) {
  DependencyOutput output;
  const size_t blank = value.find(' ');
  output.file = std::string(value.substr(0, blank));
  if (blank != std::string_view::npos) output.target = std::string(value.substr(blank + 1));
  return output;
}

std::string QuoteForMake(std::string_view name) {
  std::string quoted;
  size_t backslashes = 0;  // in a row just before the current character
  for (char c : name) {
    switch (c) {
      case '\\':
        ++backslashes;
        quoted += c;
        continue;
      case ' ':
      case '\t':
        // make reads 2N+1 backslashes before a blank as N backslashes and
        // a blank that belongs to the name.
        quoted.append(backslashes + 1, '\\');
        break;
      case '#':
        quoted += '\\';
        break;
      case '$':
        quoted += '$';
        break;
      default:
        break;
    }
    quoted += c;
    backslashes = 0;
  }
  return quoted;
}

const char* MakeCannotRead(std::string_view name) {
  if (!name.empty() && name.back() == '\\') return "it ends in a backslash";
  if (name.find('\n') != std::string_view::npos) return "it holds a line feed";
  return nullptr;
}

std::string FormatDependencyRule(std::string_view target,
                                 const std::vector<std::string>& prerequisites) {
  std::string rule;
  size_t column = 0;
  AppendWord(&rule, &column, target);
  rule += ':';
  ++column;
  for (const std::string& prerequisite : prerequisites) {
    AppendWord(&rule, &column, QuoteForMake(prerequisite));
  }
  rule += '\n';
  // An empty rule for each included file keeps make going when a file is
  // deleted and no longer included.
  for (size_t i = 1; i < prerequisites.size(); ++i) {
    rule += QuoteForMake(prerequisites[i]);
    rule += ":\n";
  }
  return rule;
}

int WriteDependencyFile(RunState& run, std::string_view value) {
  if (value.empty()) return 0;
  const DependencyOutput output = ParseDependencyOutput(value);
  if (IsRunFile(run, output.file)) {
    Report(run.console, run.source.diagnostics, nullptr,
           FormatText("ERROR: The dependency file \"%s\" is the output file or a source file\a\a\n\n",
                      output.file.c_str()));
    return kExitCannotOpen;
  }
  // A given target is written as it is; the names the tool writes must
  // come back from make as they are.
  std::vector<std::string_view> names(run.opened_files.begin(), run.opened_files.end());
  if (output.target.empty()) names.insert(names.begin(), run.output_open_path);
  for (std::string_view name : names) {
    if (const char* reason = MakeCannotRead(name)) {
      Report(run.console, run.source.diagnostics, nullptr,
             FormatText("ERROR: The dependency file cannot name \"%.*s\": %s\a\a\n\n",
                        static_cast<int>(name.size()), name.data(), reason));
      return kExitCannotOpen;
    }
  }
  const std::string target =
      output.target.empty() ? QuoteForMake(run.output_open_path) : output.target;
  std::string error;
  if (!WriteFileAtomically(output.file, FormatDependencyRule(target, run.opened_files), &error,
                           *run.system.files)) {
    Report(run.console, run.source.diagnostics, nullptr,
           FormatText("ERROR: Cannot write the dependency file \"%s\" (%s)\a\a\n\n",
                      output.file.c_str(), error.c_str()));
    return kExitCannotOpen;
  }
  return 0;
}

}  // namespace marloven
