// SPDX-License-Identifier: MIT

#include "driver/run.h"

#include <new>
#include <string>
#include <unordered_set>

#include "defines/version.h"
#include "driver/build_stamps.h"
#include "driver/depfile.h"
#include "driver/line_map_writer.h"
#include "driver/run_state.h"
#include "driver/run_summary.h"
#include "driver/syntax_check.h"
#include "driver/trace.h"
#include "driver/usage.h"
#include "platform/clock.h"
#include "platform/exit_codes.h"
#include "platform/file_io.h"
#include "platform/terminal.h"
#include "source/diagnostics.h"
#include "source/file_processor.h"
#include "text/keyword_table.h"

namespace marloven {
namespace {

constexpr KeywordEntry kOptionTable[] = {
    {"$LeaveComments", 0x4C43, 'I'},
    {"$LeaveIndents", 0x4C49, 'I'},
    {"$LeaveBlankLines", 0x4C20, 'I'},
    {"$WarningOnSussText", 0x5753, 'I'},
    {nullptr, 0, 'I'},
};

// Turns off the switch an option names; returns false for anything else.
bool ApplyOption(RunOptions& options, const std::string& argument) {
  switch (LookupKeyword(argument, kOptionTable)) {
    case 0x4C43: options.RemoveComments = false; return true;
    case 0x4C49: options.RemoveIndents = false; return true;
    case 0x4C20: options.RemoveBlankLines = false; return true;
    case 0x5753: options.DieOnSussText = false; return true;
    default: return false;
  }
}

void WriteHeader(SourceState& source, OutputFile& out) {
  const BuiltinTexts& texts = source.texts;
  out.Write("/*\n * MARLOVEN VERSION: " + std::string(kProgramVersion) +
            "\n * BUILT AT        : " + texts.BuiltAtText +
            "\n * SOURCE          : " + texts.InputPath +
            "\n * DESTINATION     : " + texts.OutputPath + "\n */\n\n");
  for (int i = 0; i < 7; ++i) CountOutputLine(source, kOwnLine, 0);
}

// Each source file once, as opened, in the order first opened.
std::vector<std::string> OpenedOnce(const std::vector<SourceRecord>& sources) {
  std::vector<std::string> opened;
  std::unordered_set<std::string_view> seen;
  for (const SourceRecord& source : sources) {
    if (seen.insert(source.opened_path).second) opened.push_back(source.opened_path);
  }
  return opened;
}

// Refuses an output that is the main input itself, before anything is
// opened or emptied.
int CheckOutputIsNotInput(RunState& run, const std::string& input_name) {
  FileId input_id, output_id;
  const std::string input = FindSourceFile(input_name, run.source.search_paths);
  if (StatPath(input, &input_id) == PathKind::kMissing) return 0;
  if (StatPath(run.output_open_path, &output_id) == PathKind::kMissing) return 0;
  if (!input_id.SameFileAs(output_id)) return 0;
  Report(run.console, run.source.diagnostics, nullptr,
         FormatText("ERROR: The output file \"%s\" is the input file \"%s\"\a\a\n\n",
                    run.source.texts.OutputPath.c_str(), UpperCase(input).c_str()));
  return kExitCannotOpen;
}

// Closes the output after a run; returns 0 or the write-error exit code.
int CloseOutput(RunState& run, OutputFile& out) {
  bool ok = out.Flush() && out.Close();
  if (ok) return 0;
  Report(run.console, run.source.diagnostics, nullptr,
         FormatText("ERROR: Write error on file \"%s\"\a\a\n\n",
                    run.source.texts.OutputPath.c_str()));
  return kExitWriteError;
}

// The usage screen for `message`; in the editor form the message follows on
// standard error.
int Usage(RunState& run, Terminal& terminal, const std::string& message) {
  const int code = ShowUsage(run.console, terminal, message);
  // The prompt before it has no line end.
  if (run.source.diagnostics.editor_form) {
    run.console.Err("\n");
    run.console.Err(EditorLine(nullptr, Severity::kError, message));
  }
  return code;
}

}  // namespace

RunEnvironment ReadRunEnvironment() {
  RunEnvironment env;
  env.marloven = GetEnvironment("MARLOVEN", nullptr);
  env.include = GetEnvironment("INCLUDE", nullptr);
  env.source_date_epoch = GetEnvironment("SOURCE_DATE_EPOCH", nullptr);
  env.dependencies_output = GetEnvironment("DEPENDENCIES_OUTPUT", nullptr);
  env.diagnostics = GetEnvironment("MARLOVEN_DIAGNOSTICS", nullptr);
  env.line_map = GetEnvironment("MARLOVEN_LINE_MAP", nullptr);
  env.rexx = GetEnvironment("MARLOVEN_REXX", nullptr);
  env.check_timeout = GetEnvironment("MARLOVEN_CHECK_TIMEOUT", nullptr);
  return env;
}

namespace {

// The run itself; RunMarloven adds the one answer to a failed memory request.
int RunSteps(RunState& run, const std::vector<std::string>& args, const RunEnvironment& env,
             Terminal& terminal) {
  int64_t start_time = CurrentTime();
  Console& console = run.console;
  if (args.size() == 2 && args[0] == "--trace") return RunTrace(console, args[1]);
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
  Diagnostics& diagnostics = source.diagnostics;
  if (!ParseDiagnosticsSetting(env.diagnostics, &diagnostics)) {
    console.ErrF("ERROR: MARLOVEN_DIAGNOSTICS must be \"gnu\" or empty, not \"%s\"\a\a\n\n",
                 env.diagnostics.c_str());
    return kExitUsage;
  }
  if (args.size() < 2) return Usage(run, terminal, "Not enough parameters");
  for (size_t i = 2; i < args.size(); ++i) {
    if (!ApplyOption(source.options, args[i])) {
      return Usage(run, terminal, "Invalid parameter of \"" + args[i] + "\" specified.");
    }
  }
  if (!env.source_date_epoch.empty()) {
    if (!ParseSourceDateEpoch(env.source_date_epoch, &start_time)) {
      Report(console, diagnostics, nullptr,
             FormatText("ERROR: SOURCE_DATE_EPOCH must be a number of seconds from 0 to "
                        "253402300799, not \"%s\"\a\a\n\n",
                        env.source_date_epoch.c_str()));
      return kExitUsage;
    }
    source.time.has_source_date_epoch = true;
    source.time.source_date_epoch = start_time;
  }
  if (!ParseRexxSetting(env.rexx, &run.check)) {
    Report(console, diagnostics, nullptr,
           FormatText("ERROR: MARLOVEN_REXX must be \"regina\", \"oorexx\" or the path of an "
                      "ooRexx library (.so), not \"%s\"\a\a\n\n",
                      env.rexx.c_str()));
    return kExitUsage;
  }
  if (!ParseCheckTimeout(env.check_timeout, &run.check.timeout_seconds)) {
    Report(console, diagnostics, nullptr,
           FormatText("ERROR: MARLOVEN_CHECK_TIMEOUT must be a number of seconds from 0 (no "
                      "limit) to %d, not \"%s\"\a\a\n\n",
                      kLongestCheckTimeout, env.check_timeout.c_str()));
    return kExitUsage;
  }
  source.search_paths = SearchPaths{env.marloven, env.include};
  BuiltinTexts& texts = source.texts;
  texts.DateText = kDatePlaceholder;
  texts.TimeText = kTimePlaceholder;
  texts.TimeVersionText = kTimeVersionPlaceholder;
  MakeBuildStamps(&texts, start_time, source.time.has_source_date_epoch);

  const std::string& input_name = args[0];
  run.output_open_path = args[1];
  texts.OutputPath = UpperCase(args[1]);
  texts.OutputBaseName = std::string(BaseName(texts.OutputPath));
  if (int code = CheckOutputIsNotInput(run, input_name)) return code;

  OutputFile out(*run.system.files);
  std::string error;
  if (!out.Open(run.output_open_path, &error)) {
    Report(console, diagnostics, nullptr,
           FormatText("ERROR: Can open the output file \"%s\"\a\a\n\n", texts.OutputPath.c_str()));
    return kExitCannotOpen;
  }
  source.output_id = out.id();
  texts.InputPath = UpperCase(FindSourceFile(input_name, source.search_paths));
  texts.BuiltAtText =
      FormatTime(start_time, source.time.has_source_date_epoch, kStampFormat, 49);
  WriteHeader(source, out);

  const int stop = ProcessFile(source, input_name, out, nullptr);
  run.opened_files = OpenedOnce(source.sources);
  if (stop != 0) {
    // The output keeps every line written before the stop.
    out.Close();
    return stop;
  }
  PrintRunSummary(console, source.define_list, source.TotalLinesRead);
  if (int code = CloseOutput(run, out)) return code;
  // The map is written for a rejected program too: its lines are all there.
  const int check = RunSyntaxCheck(run);
  const int map = WriteLineMap(run, env.line_map,
                               env.dependencies_output.empty()
                                   ? std::string()
                                   : ParseDependencyOutput(env.dependencies_output).file);
  if (check != 0) return check;
  if (map != 0) return map;
  return WriteDependencyFile(run, env.dependencies_output);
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
    // Everything the run held is released by now (open files closed, the
    // output keeping what was written), so the message needs no memory.
    Report(run.console, run.source.diagnostics, nullptr, "ERROR: Out of memory\a\a\n\n");
    return kExitNoMemory;
  }
}

}  // namespace marloven
