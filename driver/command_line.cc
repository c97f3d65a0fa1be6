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
#include "text/white_space.h"
#include "text/word_scanner.h"

namespace marloven {
namespace {

// Turns the arguments and environment values of a run into its settings. ReadSettings settles the
// message form first, then separates the -D definitions from the operands, applies the options
// that follow the two file names, and checks the remaining variables. It stops at the first bad
// setting, and what it has stored in the run by then stays there.
constexpr KeywordEntry kOptionTable[] = {
    {"$LeaveComments", 0x4C43, 'I'},
    {"$LeaveIndents", 0x4C49, 'I'},
    {"$LeaveBlankLines", 0x4C20, 'I'},
    {"$WarningOnSussText", 0x5753, 'I'},
    {nullptr, 0, 'I'},
};

// Turns off the switch an option names; returns false for anything else.
bool ApplyOption(RunOptions& options, const std::string& argument) {
  // The codes tie these cases to the rows of kOptionTable; a new row also needs a case here, or
  // its option is refused as invalid.
  switch (LookupKeyword(argument, kOptionTable)) {
    case 0x4C43: options.RemoveComments = false; return true;
    case 0x4C49: options.RemoveIndents = false; return true;
    case 0x4C20: options.RemoveBlankLines = false; return true;
    case 0x5753: options.DieOnSussText = false; return true;
    default: return false;
  }
}

// The end of the quoted word that opens `text`, just past its closing
// quote (npos when it has none), with the escapes of the word scanner.
size_t QuotedWordEnd(std::string_view text) {
  // Starts past the opening quote and steps over the character after a backslash, so an escaped
  // quote does not end the word. For "a\"b"=1 the result is 6, the index of the equals sign.
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == text[0]) {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

}  // namespace

bool ParseDefinitionArgument(const std::string& argument, CommandLineDefinition* definition) {
  // Drops the "-D". The argument must have at least two characters, since substr throws on a
  // shorter one.
  const std::string_view body = std::string_view(argument).substr(2);
  // The name ends at the first "=", or for a quoted name at its quote.
  size_t name_end = body.find('=');
  // An equals sign inside the quotes belongs to the name: in 'a=b'=c the plain search finds index
  // 2, but the name ends at 5.
  if (!body.empty() && (body[0] == '"' || body[0] == '\'')) {
    name_end = QuotedWordEnd(body);
    if (name_end == std::string_view::npos) return false;
    if (name_end < body.size() && body[name_end] != '=') return false;
  }
  // For a plain name without an equals sign name_end is npos, which substr cuts to the end of body
  // and which fails the later test for a value.
  const std::string_view name_text = body.substr(0, name_end);
  size_t cursor = 0;
  std::string name;
  // The scanner must use up the whole name text. In "two words" without quotes the cursor stops
  // short, so the name is refused; white space after a name is passed over, but white space before
  // it is refused.
  if (GetWord(&name, kWordMaxLen, name_text, &cursor) < 0 || name.empty() ||
      cursor != name_text.size() || SkipWhiteSpace(name_text) != 0) {
    return false;
  }
  // Stands only when there is no equals sign; "-DX=" gives an empty value instead.
  std::string_view value = "1";
  if (name_end < body.size()) {
    value = body.substr(name_end + 1);
    // As the rest of a #define line: without white space around it.
    value.remove_prefix(SkipWhiteSpace(value));
    while (!value.empty() && IsWhiteSpace(value.back())) value.remove_suffix(1);
    if (value.find_first_of("\n\r") != std::string_view::npos) return false;
  }
  // Stored only once all checks have passed, so a refused argument leaves *definition as it was.
  definition->name = std::move(name);
  definition->value = std::string(value);
  return true;
}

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
                 Terminal& terminal, int64_t* start_time, std::vector<std::string>* files) {
  Console& console = run.console;
  SourceState& source = run.source;
  Diagnostics& diagnostics = source.diagnostics;
  // Comes before the other checks because their reports depend on the form it sets; its own
  // failure is therefore printed straight to the console.
  if (!ParseDiagnosticsSetting(env.diagnostics, &diagnostics)) {
    console.ErrF("ERROR: MARLOVEN_DIAGNOSTICS must be \"gnu\" or empty, not \"%s\"\a\a\n\n",
                 env.diagnostics.c_str());
    return kExitUsage;
  }
  // Definitions are taken out first, wherever they stand before a "--";
  // after it every argument is a file name or an option.
  std::vector<std::string> operands;
  bool definitions_end = false;
  for (const std::string& argument : args) {
    // Only the first "--" is dropped; a second one becomes an operand.
    if (!definitions_end && argument == "--") {
      definitions_end = true;
    } else if (!definitions_end && argument.starts_with("-D")) {
      CommandLineDefinition definition;
      if (!ParseDefinitionArgument(argument, &definition)) {
        return Usage(run, terminal, "Invalid definition of \"" + argument + "\" specified.");
      }
      // Definitions keep their command-line order, and a repeated name is kept as a further entry.
      source.command_line_definitions.push_back(std::move(definition));
    } else {
      operands.push_back(argument);
    }
  }
  // Counted without the definitions, so "-DX in" has one operand and is refused.
  if (operands.size() < 2) return Usage(run, terminal, "Not enough parameters");
  for (size_t i = 2; i < operands.size(); ++i) {
    if (!ApplyOption(source.options, operands[i])) {
      return Usage(run, terminal, "Invalid parameter of \"" + operands[i] + "\" specified.");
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
    // The flag is needed because 0 is a valid epoch, so the number alone cannot tell whether the
    // variable was set.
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
  // The operand count checked above makes begin() + 2 valid. An earlier return leaves *files
  // untouched.
  files->assign(operands.begin(), operands.begin() + 2);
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
