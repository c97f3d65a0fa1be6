// SPDX-License-Identifier: MIT

#include "driver/command_line.h"

#include <string>

#include "driver/build_stamps.h"
#include "driver/run_state.h"
#include "driver/syntax_check.h"
#include "driver/usage.h"
#include "platform/exit_codes.h"
#include "platform/environment.h"
#include "source/diagnostics.h"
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

int ReadSettings(RunState& run, const std::vector<std::string>& args, const RunEnvironment& env,
                 Terminal& terminal, int64_t* start_time) {
  Console& console = run.console;
  SourceState& source = run.source;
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
    if (!ParseSourceDateEpoch(env.source_date_epoch, start_time)) {
      Report(console, diagnostics, nullptr,
             FormatText("ERROR: SOURCE_DATE_EPOCH must be a number of seconds from 0 to "
                        "253402300799, not \"%s\"\a\a\n\n",
                        env.source_date_epoch.c_str()));
      return kExitUsage;
    }
    source.time.has_source_date_epoch = true;
    source.time.source_date_epoch = *start_time;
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
  return 0;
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

}  // namespace marloven
