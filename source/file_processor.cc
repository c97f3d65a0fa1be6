// SPDX-License-Identifier: MIT

#include "source/file_processor.h"

#include <algorithm>
#include <string>

#include "platform/clock.h"
#include "platform/exit_codes.h"
#include "platform/file_status.h"
#include "platform/input_file.h"
#include "source/conditional_sections.h"
#include "source/directives.h"
#include "source/line_cleanup.h"
#include "source/line_scan.h"
#include "source/output_writer.h"
#include "source/source_state.h"
#include "source/suss_check.h"
#include "text/white_space.h"

namespace marloven {
namespace {

constexpr const char* kFileTimeFormat = "%a %b %d %Y %I:%M:%S%p";

// The access time of the open file for its START FILE marker, or the text
// of the error that kept it from being read.
std::string FileTimeText(const TimeSource& time, const InputFile& in) {
  int64_t seconds;
  std::string error;
  if (!in.AccessTime(&seconds, &error)) return error;
  if (time.has_source_date_epoch && seconds > time.source_date_epoch) {
    seconds = time.source_date_epoch;
  }
  return FormatTime(seconds, time.has_source_date_epoch, kFileTimeFormat, 199);
}

// Reports that the include of `path` names the output file.
int RefuseOutputInclude(SourceState& run, const std::string& path, const IncludeSite& site) {
  ReportInCurrentFile(run, site.line,
                      FormatText("ERROR: \"%s\" is the output file; it cannot be included "
                                 "(\"%.*s\", line %ld)\a\a\n\n",
                                 path.c_str(), static_cast<int>(site.path.size()), site.path.data(),
                                 site.line));
  // The file at the output's name is one the run was asked to read: it
  // must never be replaced.
  run.output.named_as_source = true;
  return kExitCannotOpen;
}

// Refuses, before it is opened, an included file whose name cannot stand in
// its markers.
int CheckIncludeName(SourceState& run, const std::string& path, const IncludeSite& site) {
  if (const char* breaker = CommentBreakerIn(path)) {
    ReportInCurrentFile(run, site.line,
        FormatText("ERROR: The name \"%s\" cannot be written into a comment of the output: it "
                   "holds %s (included from \"%.*s\", line %ld)\a\a\n\n",
                   ShownName(path).c_str(), breaker, static_cast<int>(site.path.size()),
                   site.path.data(), site.line));
    return kExitCannotOpen;
  }
  return 0;
}

// Refuses to read a file that would make the run read its own output or
// recurse without end. Returns 0 or the exit code after the message.
int CheckInclude(SourceState& run, const FileId& id, const std::string& path,
                 const IncludeSite& site) {
  const int path_size = static_cast<int>(path.size());
  const int site_size = static_cast<int>(site.path.size());
  if (id.SameFileAs(run.output.replaced) || id.SameFileAs(run.output.written)) {
    return RefuseOutputInclude(run, path, site);
  }
  for (const IncludeFrame& frame : run.include_chain) {
    if (id.SameFileAs(frame.id)) {
      ReportInCurrentFile(run, site.line,
                          FormatText("ERROR: Include cycle: \"%.*s\" is already being processed "
                                     "(included from \"%.*s\", line %ld)\a\a\n\n",
                                     path_size, path.data(), site_size, site.path.data(),
                                     site.line));
      return kExitIncludeNesting;
    }
  }
  if (run.include_chain.size() > kMaxIncludeDepth) {
    ReportInCurrentFile(run, site.line,
                        FormatText("ERROR: Includes nested more than %zu deep at \"%.*s\" "
                                   "(included from \"%.*s\", line %ld)\a\a\n\n",
                                   kMaxIncludeDepth, path_size, path.data(), site_size,
                                   site.path.data(), site.line));
    return kExitIncludeNesting;
  }
  return 0;
}

// Everything a file's lines need to know about the file.
struct SourceFile {
  std::string path;  // located, upper case
  std::string_view base_name;
  uint32_t map_index;
  OutputWriter* out;  // where its lines go
  const LineFacts* facts;  // what the scan found in the line at hand (see ProcessLine)
};

// True when a name may begin at one of the places where taking comments
// out of `line` joined two bytes: the first may begin a name and the
// second follow it.
bool MayBeginNameAt(const DefineList& defines, std::string_view line, const CommentJoins& joins) {
  if (joins.more) return true;
  for (size_t j = 0; j < joins.count; ++j) {
    const size_t at = joins.at[j];
    if (at == 0 || at >= line.size()) continue;
    if (defines.first_bytes()[static_cast<unsigned char>(line[at - 1])] &&
        (defines.one_byte_names() || defines.second_bytes()[static_cast<unsigned char>(line[at])])) {
      return true;
    }
  }
  return false;
}

// Looks for suspicious text in the written line `text`.
int CheckWrittenLine(SourceState& run, long line_number, std::string_view text) {
  const RunOptions& options = run.options;
  std::string report;
  if (CheckSussText(options.DieOnSussText, line_number, text, &report) == 0) return 0;
  ReportInCurrentFile(run, line_number, report,
                      options.DieOnSussText ? Severity::kError : Severity::kWarning);
  return options.DieOnSussText ? kExitSussText : 0;
}

// Replaces the names and built-in symbols that `line` may hold, then
// writes it as ProcessLine does; `first` is where its indentation ends.
// Apart from the line loop: the search of the line costs more than the
// call, and the loop keeps its state for the other lines. The scan's facts
// and the writer are read through `file`, which the loop keeps in memory
// anyway, rather than passed with the line.
[[gnu::noinline]]
int WriteSubstitutedLine(SourceState& run, std::string_view line, const SourceFile& file,
                         long line_number, size_t first, bool edited, bool may_hold_names) {
  const RunOptions& options = run.options;
  const LineFacts& facts = *file.facts;
  OutputWriter& out = *file.out;
  Substituter::LineHints hints;
  hints.may_hold_names = may_hold_names;
  if (!edited) hints.names_from = facts.name_from;
  hints.may_hold_braces = facts.brace;
  // A line rewritten in one pass is put straight into the output.
  hints.room = out.LineRoom(&hints.room_size);
  hints.drop_indent = options.RemoveIndents;
  hints.indent = first;
  // The next place where a name may begin, in a later line, will be
  // looked up: its entry is asked for from memory now, to be at hand
  // then.
  size_t left = 0;
  if (const char* ahead = run.line_scanner.NextNameByte(&left)) {
    run.define_list.PrefetchEntry(ahead, left);
  }
  Substituter& substituter = run.substituter;
  const bool fits = substituter.ApplyDefinitions(line, run.define_list, hints);
  // A line put into the room holds no brace: it is done with.
  if (fits && substituter.placed()) {
    const size_t size = substituter.placed_size();
    out.EndSourceLineInRoom(file.map_index, line_number, size);
    // A value may have brought an operator together.
    if (!facts.operator_pair && !substituter.may_have_made_operator()) return 0;
    return CheckWrittenLine(run, line_number, std::string_view(hints.room, size));
  }
  if (!fits ||
      (substituter.may_hold_builtins(hints) &&
       !substituter.ApplyBuiltinsIn(
           line, run.texts, LinePlace{file.path, file.base_name, line_number, out.lines() + 1}))) {
    ReportInCurrentFile(
        run, line_number,
        FormatText("ERROR: %s(%ld): replacements make the line longer than %zu bytes\a\n",
                   file.path.c_str(), line_number, run.max_line_length));
    return kExitNoMemory;
  }
  std::string_view text = line;
  const bool changed = substituter.changed();
  if (changed) text = substituter.result();
  if (options.RemoveIndents) {
    // A line changed only after its indentation keeps it.
    const bool same_indent = !changed || substituter.unchanged_prefix() > first;
    text.remove_prefix(same_indent ? first : SkipWhiteSpace(text));
  }
  if (!changed) {
    out.WriteSourceTextLine(file.map_index, line_number, text);
    if (!facts.operator_pair) return 0;
  } else if (substituter.may_hold_line_feed()) {
    // A built-in symbol's text (a file name) may hold a line feed.
    out.WriteSourceLine(file.map_index, line_number, text);
  } else {
    out.WriteSourceTextLine(file.map_index, line_number, text);
    // A value may have brought an operator together.
    if (!facts.operator_pair && !substituter.may_have_made_operator()) return 0;
  }
  return CheckWrittenLine(run, line_number, text);
}

// Classifies, cleans and writes one line read from `file`: its text up to
// the first ";;", without trailing white space, where it stands in the read
// buffer. `facts` is what the scan of the line found; `cleaned` holds the
// line when comments are taken out of it and more than its beginning is
// left. Always part of the line loop: as a call of its own, passing its
// arguments and keeping the loop's state costs more than the whole work of
// most lines.
[[gnu::always_inline]] inline
int ProcessLine(SourceState& run, std::string_view line, LineFacts& facts,
                const SourceFile& file, long line_number, OutputWriter& out,
                ConditionalSections& sections, std::string& cleaned) {
  const RunOptions& options = run.options;
  size_t first = SkipIndent(line);
  if (first == line.size()) {
    if (options.RemoveBlankLines) return 0;
    out.WriteSourceTextLine(file.map_index, line_number, "");
    return 0;
  }
  if (line[first] == ';') return 0;
  if (line[first] == '#' && !IsRexxHashLine(line, first)) {
    return HandleDirective(run, sections, line, first, file.path, line_number, out);
  }

  bool edited = false;
  // Every byte of a line without comments stood in the line as read, so a
  // name or a brace can be in it only if the scan saw one, or if a name
  // begins where a comment was taken out.
  bool may_hold_names = facts.name_byte;
  if (options.RemoveComments && facts.comment_opens) {
    if (cleaned.size() < line.size()) cleaned.resize(line.size());
    CommentJoins joins;
    if (TakeOutComments(line, facts.comment_from, facts.comment_to, cleaned.data(), &line,
                        &joins)) {
      // The bytes before the first comment stay where they were.
      first = SkipWhiteSpace(line, std::min(first, line.size()));
      if (first == line.size() || line[first] == ';') return 0;
      edited = true;
      if (!may_hold_names) may_hold_names = MayBeginNameAt(run.define_list, line, joins);
      // From here on the facts tell whether the line without its comments
      // may hold an operator: only where the removals joined bytes can one
      // have appeared.
      facts.operator_pair |= joins.operator_pair;
    }
  }
  if (may_hold_names || facts.brace) {
    return WriteSubstitutedLine(run, line, file, line_number, first, edited, may_hold_names);
  }
  if (options.RemoveIndents) line.remove_prefix(first);
  out.WriteSourceTextLine(file.map_index, line_number, line);
  if (!facts.operator_pair) return 0;
  return CheckWrittenLine(run, line_number, line);
}

}  // namespace

void ReportInCurrentFile(const SourceState& run, long line, std::string_view message,
                         Severity severity, std::string_view editor_text) {
  if (run.include_chain.empty()) {
    Report(run.console, run.diagnostics, nullptr, message, severity, {}, editor_text);
    return;
  }
  const uint32_t source = run.include_chain.back().source;
  const SourcePlace place{run.sources[source].opened_path, line};
  Report(run.console, run.diagnostics, &place, message, severity,
         run.diagnostics.editor_form ? IncludedFrom(run, source) : std::vector<SourcePlace>(),
         editor_text);
}

std::vector<SourcePlace> IncludedFrom(const SourceState& run, uint32_t source) {
  std::vector<SourcePlace> sites;
  for (const SourceRecord* record = &run.sources[source];
       record->included_by != SourceRecord::kNotIncluded;
       record = &run.sources[record->included_by]) {
    sites.push_back(SourcePlace{run.sources[record->included_by].opened_path, record->included_at});
  }
  return sites;
}

int ProcessFile(SourceState& run, const std::string& open_path, OutputWriter& out,
                const IncludeSite* site) {
  SourceFile file;
  file.path = UpperCase(open_path);
  file.base_name = BaseName(file.path);
  if (site != nullptr) {
    if (int code = CheckIncludeName(run, file.path, *site)) return code;
  }

  InputFile in(run.files);
  in.StopAtZeroByte();
  std::string error;
  if (!in.Open(open_path, &error)) {
    // The output is written elsewhere until the run ends: a name that
    // leads to its place names it, though no file stands there yet.
    if (site != nullptr && NamesTheSameEntry(open_path, run.output.target)) {
      return RefuseOutputInclude(run, file.path, *site);
    }
    ReportInCurrentFile(run, site == nullptr ? 0 : site->line,
                        FormatText("ERROR: Can open the input file \"%s\" (%s)\a\a\n\n",
                                   file.path.c_str(), error.c_str()),
                        Severity::kError,
                        "cannot open source file \"" + open_path + "\": " + error);
    return kExitCannotOpen;
  }
  if (site != nullptr) {
    if (int code = CheckInclude(run, in.id(), file.path, *site)) return code;
  }
  SourceRecord record{open_path, file.path, in.id()};
  if (site != nullptr && !run.include_chain.empty()) {
    record.included_by = run.include_chain.back().source;
    record.included_at = site->line;
  }
  file.map_index = run.AddSource(std::move(record));
  file.out = &out;
  run.include_chain.push_back(IncludeFrame{in.id(), file.map_index});

  run.console.Out("Processing: " + file.path + "\n");
  out.WriteFileStart(file.map_index, file.path, FileTimeText(run.time, in));

  std::string_view raw;
  std::string cleaned;
  long line_number = 0;
  LineScanner& scanner = run.line_scanner;
  LineFacts facts;
  file.facts = &facts;
  ConditionalSections sections;
  auto scan = [&scanner, &facts](const char* data, size_t size, bool fresh) {
    return scanner.ScanBuffered(data, size, fresh, &facts);
  };
  for (;;) {
    // A definition may have brought in a name with new first bytes.
    if (scanner.name_bytes_version() != run.define_list.first_bytes_version()) {
      const DefineList& defines = run.define_list;
      scanner.SetNameBytes(defines.first_bytes(), defines.second_bytes(), defines.one_byte_names(),
                           defines.first_bytes_version());
    }
    bool scanned;
    if (!in.NextLine(&raw, scan, &scanned)) break;
    ++line_number;
    if (!scanned) {
      // The maps may be those of a buffer that is gone (an include's).
      scanner.ForgetRegion();
      facts = scanner.Scan(raw);
    }
    std::string_view line = raw.substr(0, std::min(facts.cut, raw.size()));
    while (!line.empty() && IsWhiteSpaceInRun(line.back())) line.remove_suffix(1);
    // A main file that is also a script for the interpreter names it on
    // its first line; the output starts with its own header instead.
    if (line_number == 1 && site == nullptr && line.starts_with("#!")) continue;
    if (!sections.active()) {
      if (int code = HandleSkippedLine(run, sections, line, file.path, line_number)) return code;
      continue;
    }
    if (int code = ProcessLine(run, line, facts, file, line_number, out, sections, cleaned)) {
      return code;
    }
  }
  if (in.zero_byte()) {
    ReportInCurrentFile(run, line_number + 1,
                        FormatText("ERROR: %s(%ld): the line holds a zero byte; is %s a text "
                                   "file?\a\a\n\n",
                                   file.path.c_str(), line_number + 1, file.path.c_str()));
    return kExitReadError;
  }
  if (in.error()) {
    ReportInCurrentFile(run, line_number + 1,
                        FormatText("ERROR: Read error on line %ld of \"%s\"\a\a\n\n",
                                   line_number + 1, file.path.c_str()));
    return kExitReadError;
  }
  if (int code = CheckSectionsClosed(run, sections, file.path)) return code;
  in.Close();
  run.include_chain.pop_back();
  out.WriteFileEnd(file.map_index, file.path, line_number);
  run.TotalLinesRead += line_number;
  return 0;
}

}  // namespace marloven
