// SPDX-License-Identifier: MIT

#include "driver/output_placement.h"

#include <cerrno>
#include <string>

#include "driver/run_state.h"
#include "platform/exit_codes.h"
#include "platform/file_status.h"
#include "platform/output_file.h"
#include "platform/system_text.h"
#include "source/diagnostics.h"

namespace marloven {
namespace {

// The source file that now stands at the output's name, or null.
const SourceRecord* SourceAtOutput(const RunState& run) {
  const FileStatus now = StatFile(run.source.output.target);
  if (!now.exists) return nullptr;
  for (const SourceRecord& source : run.source.sources) {
    if (now.id.SameFileAs(source.id)) return &source;
  }
  return nullptr;
}

}  // namespace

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
  // Writing over the file behind a standard stream (a log that the run's
  // output is appended to, say) would lose it.
  static const char* const kStreamNames[] = {"input", "output", "error"};
  for (int fd = 0; fd <= 2 && reached.exists; ++fd) {
    if (!reached.id.SameFileAs(IdOfDescriptor(fd))) continue;
    Report(run.console, diagnostics, nullptr,
           FormatText("ERROR: The output file \"%s\" is the run's standard %s\a\a\n\n",
                      shown.c_str(), kStreamNames[fd]));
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
  // Why it cannot be written, for the editor line (0: the text in `error`).
  int reason = 0;
  if (!usable) reason = run.output_open_path.empty() ? ENOENT : link_error ? link_error : EISDIR;
  if (usable) {
    status = StatFile(target);
    // A magic link of /proc to a file that no name reaches (one that was
    // deleted, say) cannot be replaced.
    if (reached.exists && !status.id.SameFileAs(reached.id)) reason = ENOENT;
    // A file this process may not write stays as it is, as when it was
    // written in place.
    if (status.directory) {
      reason = EISDIR;
    } else if (status.exists && !CanWriteFile(target)) {
      reason = EACCES;
    }
    usable = reason == 0;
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
           FormatText("ERROR: Can open the output file \"%s\"\a\a\n\n", shown.c_str()),
           Severity::kError, {},
           "cannot open output file \"" + run.output_open_path +
               "\": " + (reason != 0 ? ErrorText(reason) : error));
    return kExitCannotOpen;
  }
  OutputPlace& place = run.source.output;
  place.target = target;
  if (status.exists) place.replaced = status.id;
  place.written = run.output.id();
  return 0;
}

int RefuseSourceAtOutput(RunState& run) {
  OutputFile& out = run.output;
  if (out.temporary_path().empty()) return 0;
  const OutputPlace& place = run.source.output;
  const SourceRecord* source = place.named_as_source ? nullptr : SourceAtOutput(run);
  if (!place.named_as_source && source == nullptr) return 0;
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

int PlaceOutput(RunState& run, int code) {
  OutputFile& out = run.output;
  if (out.temporary_path().empty()) return code;
  if (int refused = RefuseSourceAtOutput(run)) return refused;
  if (code != 0 && code != kExitCheckFailed && StatFile(run.source.output.target).exists) {
    // What a failed run wrote, a part of an output perhaps, never replaces
    // the file that stands at the name.
    out.RemoveTemporary();
    Report(run.console, run.source.diagnostics, nullptr,
           FormatText("ERROR: The output file \"%s\" is left as it was\a\a\n\n",
                      run.source.texts.OutputPath.c_str()));
    return code;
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

int CloseOutput(RunState& run) {
  bool ok = run.output.Flush() && run.output.Close();
  if (ok) {
    // The disk writes the output while the check reads it.
    run.output.StartWriteBack();
    return 0;
  }
  Report(run.console, run.source.diagnostics, nullptr,
         FormatText("ERROR: Write error on file \"%s\"\a\a\n\n",
                    run.source.texts.OutputPath.c_str()));
  return kExitWriteError;
}

}  // namespace marloven
