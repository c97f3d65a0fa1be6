// SPDX-License-Identifier: MIT

#include "driver/run.h"

#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "defines/version.h"
#include "driver/build_stamps.h"
#include "driver/command_line.h"
#include "driver/depfile.h"
#include "driver/line_map_writer.h"
#include "driver/output_placement.h"
#include "driver/run_state.h"
#include "driver/run_summary.h"
#include "driver/syntax_check.h"
#include "driver/trace.h"
#include "driver/usage.h"
#include "platform/clock.h"
#include "platform/exit_codes.h"
#include "platform/terminal.h"
#include "source/diagnostics.h"
#include "source/directives.h"
#include "source/file_processor.h"
#include "source/output_writer.h"

namespace marloven {
namespace {

// Whether `a` and `b`, names of one file, are two spellings of one entry
// of one folder (x.rxs and lib/../x.rxs), not two links to it, each of
// which make must watch.
bool SameEntry(const std::string& a, const std::string& b) {
  const size_t a_slash = a.rfind('/');
  const size_t b_slash = b.rfind('/');
  const std::string_view a_base = std::string_view(a).substr(a_slash + 1);
  if (a_base != std::string_view(b).substr(b_slash + 1)) return false;
  const std::string a_folder = a_slash == std::string::npos ? "." : a.substr(0, a_slash + 1);
  const std::string b_folder = b_slash == std::string::npos ? "." : b.substr(0, b_slash + 1);
  return a_folder == b_folder || StatFile(a_folder).id.SameFileAs(StatFile(b_folder).id);
}

// Each source file once, by the name it was first opened by, in the order
// first opened: a file reached again by another spelling of that name is
// not named again.
std::vector<std::string> OpenedOnce(const std::vector<SourceRecord>& sources) {
  std::vector<std::string> opened;
  std::unordered_multimap<uint64_t, const SourceRecord*> kept;  // by inode
  std::unordered_set<std::string_view> seen;
  for (const SourceRecord& source : sources) {
    if (!seen.insert(source.opened_path).second) continue;
    bool again = false;
    for (auto [at, end] = kept.equal_range(source.id.inode); at != end && !again; ++at) {
      again = at->second->id.SameFileAs(source.id) &&
              SameEntry(at->second->opened_path, source.opened_path);
    }
    if (again) continue;
    kept.emplace(source.id.inode, &source);
    opened.push_back(source.opened_path);
  }
  return opened;
}

// The run itself; RunMarloven adds the one answer to a failed memory request.
int RunSteps(RunState& run, const std::vector<std::string>& args, const RunEnvironment& env,
             Terminal& terminal) {
  int64_t start_time = CurrentTime();
  Console& console = run.console;
  if (args.size() == 2 && args[0] == "--trace") {
    // The report on standard output is the same in either form; only the
    // tool's own errors get their editor line (a bad value counts as off).
    Diagnostics diagnostics;
    ParseDiagnosticsSetting(env.diagnostics, &diagnostics);
    return RunTrace(console, diagnostics, args[1]);
  }
  SourceState& source = run.source;
  if (args.size() == 1 && args[0] == "--version") {
    PrintVersion(console);
    return kExitOk;
  }
  PrintBanner(console);
  if (args.size() == 1 && args[0] == "--help") {
    PrintHelp(console);
    return kExitOk;
  }
  std::vector<std::string> files;
  if (int code = ReadSettings(run, args, env, terminal, &start_time, &files)) return code;
  BuiltinTexts& texts = source.texts;
  texts.DateText = kDatePlaceholder;
  texts.TimeText = kTimePlaceholder;
  texts.TimeVersionText = kTimeVersionPlaceholder;
  MakeBuildStamps(&texts, start_time, source.time.has_source_date_epoch);

  // The main file is located once: its name in the header, the check
  // against the output and the file read are all this one.
  const std::string input = FindSourceFile(files[0], source.search_paths);
  run.output_open_path = files[1];
  texts.OutputPath = UpperCase(files[1]);
  texts.OutputBaseName = std::string(BaseName(texts.OutputPath));
  texts.InputPath = UpperCase(input);
  if (int code = CheckHeaderNames(run)) return code;
  if (int code = CheckOutputIsNotInput(run, input)) return code;
  if (int code = OpenOutput(run)) return code;
  texts.BuiltAtText =
      FormatTime(start_time, source.time.has_source_date_epoch, kStampFormat, 49);
  run.writer.WriteHeader(kProgramVersion, texts.BuiltAtText, texts.InputPath, texts.OutputPath);

  int stop = MakeCommandLineDefinitions(source);
  if (stop == 0) stop = ProcessFile(source, input, run.writer, nullptr);
  run.opened_files = OpenedOnce(source.sources);
  if (stop != 0) {
    run.output.Close();
    return PlaceOutput(run, stop);
  }
  PrintRunSummary(console, source.define_list, source.TotalLinesRead);
  if (int code = CloseOutput(run)) return PlaceOutput(run, code);
  if (int code = RefuseSourceAtOutput(run)) return code;
  // The check reads the written file itself, under the output's name; the
  // file goes into place once the run's last step is done, so that a run
  // that fails on the way replaces no file.
  const int check = RunSyntaxCheck(run);
  if (check != 0 && check != kExitCheckFailed) return PlaceOutput(run, check);
  // The map is written for a rejected program too: its lines are all there.
  const int map = WriteLineMap(run, env.line_map,
                               env.dependencies_output.empty()
                                   ? std::string()
                                   : ParseDependencyOutput(env.dependencies_output).file);
  if (check != 0) return PlaceOutput(run, check);
  if (map != 0) return PlaceOutput(run, map);
  return PlaceOutput(run, WriteDependencyFile(run, env.dependencies_output));
}

}  // namespace

int RunMarloven(RunState& run, const std::vector<std::string>& args, const RunEnvironment& env) {
  NoTerminal no_one;
  return RunMarloven(run, args, env, no_one);
}

int RunMarloven(RunState& run, const std::vector<std::string>& args, const RunEnvironment& env,
                Terminal& terminal) {
  try {
    return RunSteps(run, args, env, terminal);
  } catch (const std::bad_alloc&) {
    // Everything the run held is released by now (open sources closed),
    // so the message needs no memory. Where no file stood at the output's
    // name, the output keeps what was written.
    Report(run.console, run.source.diagnostics, nullptr, "ERROR: Out of memory\a\a\n\n");
    run.output.Close();
    try {
      return PlaceOutput(run, kExitNoMemory);
    } catch (const std::bad_alloc&) {
      // Not even the placing's message fits: the written part goes.
      run.output.RemoveTemporary();
      return kExitNoMemory;
    }
  }
}

}  // namespace marloven
