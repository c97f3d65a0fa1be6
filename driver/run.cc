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
#include "source/output_writer.h"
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

// Each source file once, as opened, in the order first opened.
std::vector<std::string> OpenedOnce(const std::vector<SourceRecord>& sources) {
  std::vector<std::string> opened;
  std::unordered_set<std::string_view> seen;
  for (const SourceRecord& source : sources) {
    if (seen.insert(source.opened_path).second) opened.push_back(source.opened_path);
  }
  return opened;
}

// Refuses an output that is the main input itself (located as
// `input`), before anything is opened or emptied.
int CheckOutputIsNotInput(RunState& run, const std::string& input) {
  FileId input_id, output_id;
  if (StatPath(input, &input_id) == PathKind::kMissing) return 0;
  if (StatPath(run.output_open_path, &output_id) == PathKind::kMissing) return 0;
  if (!input_id.SameFileAs(output_id)) return 0;
  Report(run.console, run.source.diagnostics, nullptr,
         FormatText("ERROR: The output file \"%s\" is the input file \"%s\"\a\a\n\n",
                    run.source.texts.OutputPath.c_str(), UpperCase(input).c_str()));
  return kExitCannotOpen;
}

// Refuses the output's name and the main file's when the header could not
// hold them as they are.
int CheckHeaderNames(RunState& run) {
  for (const std::string* name : {&run.source.texts.OutputPath, &run.source.texts.InputPath}) {
    if (const char* breaker = CommentBreakerIn(*name)) {
      Report(run.console, run.source.diagnostics, nullptr,
             FormatText("ERROR: The name \"%s\" cannot be written into a comment of the "
                        "output: it holds %s\a\a\n\n",
                        ShownName(*name).c_str(), breaker));
      return kExitCannotOpen;
    }
  }
  return 0;
}

// Makes the file the run writes: a temporary file next to the file the
// output's name leads to, or an error message and its exit code. An output
// that exists and is not a regular file is refused before anything is
// written: a FIFO, a device or a terminal cannot be replaced, and reading
// it back for the check would wait or see other text.
int OpenOutput(RunState& run) {
  const std::string& shown = run.source.texts.OutputPath;
  const Diagnostics& diagnostics = run.source.diagnostics;
  // The kernel follows the links to a pipe or a terminal too, the magic
  // ones of /proc (/dev/stdout, /dev/fd/N) among them, which name no file.
  const FileStatus reached = StatFile(run.output_open_path);
  if (reached.exists && !reached.regular && !reached.directory) {
    Report(run.console, diagnostics, nullptr,
           FormatText("ERROR: The output file \"%s\" is not a regular file\a\a\n\n",
                      shown.c_str()));
    return kExitCannotOpen;
  }
  std::string target;
  int link_error = 0;
  FileStatus status;
  // A name that ends in a slash names a folder (a backslash is an ordinary
  // character of a name here).
  bool usable = !run.output_open_path.empty() &&
                FollowSymbolicLinks(run.output_open_path, &target, &link_error) &&
                target.back() != '/';
  if (usable) {
    status = StatFile(target);
    // A magic link of /proc to a file that no name reaches (one that was
    // deleted, say) cannot be replaced.
    if (reached.exists && !status.id.SameFileAs(reached.id)) usable = false;
    // A file this process may not write stays as it is, as when it was
    // written in place.
    if (status.directory || (status.exists && !CanWriteFile(target))) usable = false;
  }
  std::string error;
  if (usable && !run.output.OpenTemporary(target, status, &error)) {
    usable = false;
    if (status.exists) {
      Report(run.console, diagnostics, nullptr,
             FormatText("ERROR: Cannot make a temporary file next to the output file \"%s\" "
                        "(%s)\a\a\n\n",
                        shown.c_str(), error.c_str()));
      return kExitCannotOpen;
    }
  }
  if (!usable) {
    Report(run.console, diagnostics, nullptr,
           FormatText("ERROR: Can open the output file \"%s\"\a\a\n\n", shown.c_str()));
    return kExitCannotOpen;
  }
  OutputPlace& place = run.source.output;
  place.target = target;
  if (status.exists) place.replaced = status.id;
  place.written = run.output.id();
  return 0;
}

// The source file that now stands at the output's name, or null.
const SourceRecord* SourceAtOutput(const RunState& run) {
  const FileStatus now = StatFile(run.source.output.target);
  if (!now.exists) return nullptr;
  for (const SourceRecord& source : run.source.sources) {
    if (now.id.SameFileAs(source.id)) return &source;
  }
  return nullptr;
}

// Ends the output of a run that stopped with `code` (0: a run that goes on
// to its check): moves the written file into place, so that the output
// keeps every line written, unless the file at the output's name is one
// of the run's sources, which is never replaced. Returns `code`, or the
// exit code of a failure after its message.
int PlaceOutput(RunState& run, int code) {
  OutputFile& out = run.output;
  if (out.temporary_path().empty()) return code;
  const OutputPlace& place = run.source.output;
  const SourceRecord* source = place.named_as_source ? nullptr : SourceAtOutput(run);
  if (place.named_as_source || source != nullptr) {
    out.RemoveTemporary();
    // An include that named the output was reported as it was refused.
    if (source != nullptr) {
      Report(run.console, run.source.diagnostics, nullptr,
             FormatText("ERROR: The output file \"%s\" is now the source file \"%s\"; it is "
                        "left as it was\a\a\n\n",
                        run.source.texts.OutputPath.c_str(), source->shown_path.c_str()));
    }
    return kExitCannotOpen;
  }
  const FileId written = out.id();
  std::string error;
  if (!out.MoveIntoPlace(&error)) {
    Report(run.console, run.source.diagnostics, nullptr,
           FormatText("ERROR: Cannot move the output into place as \"%s\" (%s)\a\a\n\n",
                      run.source.texts.OutputPath.c_str(), error.c_str()));
    return code != 0 ? code : kExitCannotOpen;
  }
  run.output_id = written;
  return code;
}

// Closes the output after a run; returns 0 or the write-error exit code.
int CloseOutput(RunState& run) {
  bool ok = run.output.Flush() && run.output.Close();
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

  // The main file is located once: its name in the header, the check
  // against the output and the file read are all this one.
  const std::string input = FindSourceFile(args[0], source.search_paths);
  run.output_open_path = args[1];
  texts.OutputPath = UpperCase(args[1]);
  texts.OutputBaseName = std::string(BaseName(texts.OutputPath));
  texts.InputPath = UpperCase(input);
  if (int code = CheckHeaderNames(run)) return code;
  if (int code = CheckOutputIsNotInput(run, input)) return code;
  if (int code = OpenOutput(run)) return code;
  texts.BuiltAtText =
      FormatTime(start_time, source.time.has_source_date_epoch, kStampFormat, 49);
  run.writer.WriteHeader(kProgramVersion, texts.BuiltAtText, texts.InputPath, texts.OutputPath);

  const int stop = ProcessFile(source, input, run.writer, nullptr);
  run.opened_files = OpenedOnce(source.sources);
  if (stop != 0) {
    run.output.Close();
    return PlaceOutput(run, stop);
  }
  PrintRunSummary(console, source.define_list, source.TotalLinesRead);
  if (int code = CloseOutput(run)) return PlaceOutput(run, code);
  // In place before the check, so that the interpreter reads and names the
  // output's own name.
  if (int code = PlaceOutput(run, 0)) return code;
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
    // Everything the run held is released by now (open sources closed),
    // so the message needs no memory. The output keeps what was written.
    Report(run.console, run.source.diagnostics, nullptr, "ERROR: Out of memory\a\a\n\n");
    run.output.Close();
    return PlaceOutput(run, kExitNoMemory);
  }
}

}  // namespace marloven
