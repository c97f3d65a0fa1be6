// SPDX-License-Identifier: MIT

#include "source/directives.h"

#include <algorithm>
#include <string>

#include "platform/exit_codes.h"
#include "source/file_processor.h"
#include "source/output_writer.h"
#include "source/path_search.h"
#include "source/source_state.h"
#include "text/keyword_table.h"
#include "text/white_space.h"
#include "text/word_scanner.h"

namespace marloven {
namespace {

constexpr int kDefineCode = 0x2344;
constexpr int kIncludeCode = 0x2349;

constexpr KeywordEntry kCommandTable[] = {
    {"#define", kDefineCode, 'I'},
    {"#include", kIncludeCode, 'I'},
    {nullptr, 0, 'I'},
};

int HandleInclude(SourceState& run, std::string_view line, size_t cursor, std::string_view path,
                  long line_number, OutputWriter& out) {
  // A failed scan leaves the name empty, which then cannot be opened.
  std::string file;
  GetWord(&file, kWordMaxLen, line, &cursor);
  // The markers around the include stand for this line of the including file.
  const uint32_t including = run.include_chain.empty() ? 0 : run.include_chain.back().source;
  out.WriteIncludeStart(including, path, line_number);
  IncludeSite site{path, line_number};
  // An include is looked for beside the file that holds it only when the
  // search paths do not find it.
  const std::string_view beside =
      run.include_chain.empty()
          ? std::string_view()
          : FolderOf(run.sources[run.include_chain.back().source].opened_path);
  const std::string located =
      FindSourceFile(file, run.search_paths, beside, run.output.target);
  if (int code = ProcessFile(run, located, out, &site)) {
    return code;
  }
  run.console.Out("Processing: ");
  run.console.Out(path);
  run.console.Out("\n");
  out.WriteIncludeEnd(including, path, line_number);
  return 0;
}

// What is wrong with a #define whose name GetWord could not read (`kind`
// is its result), as the editor line says it.
std::string DefineNameProblem(int kind) {
  switch (kind) {
    case WORD_NONE: return "#define without a name";
    case WORD_TOO_LONG: return "#define name longer than 2000 characters";
    case WORD_BAD_ESCAPE:
      return "#define name with an unknown escape (\\n, \\r, \\t, \\\", \\' and \\\\ are known)";
    case WORD_UNTERMINATED: return "#define name without its closing quote";
    case WORD_BAD_END: return "#define name with text right after its closing quote";
    default: return "#define with an empty name";
  }
}

// The editor line of a directive word that names none: the word as
// written, up to white space (a long one cut short).
std::string UnknownDirective(std::string_view line, size_t first) {
  constexpr size_t kShown = 64;
  size_t end = first;
  while (end < line.size() && !IsWhiteSpace(line[end])) ++end;
  size_t shown = std::min(end - first, kShown);
  // Not inside a UTF-8 character.
  while (shown < end - first && shown > 0 && (line[first + shown] & 0xC0) == 0x80) --shown;
  std::string text = "unknown directive \"";
  text.append(line.substr(first, shown));
  text += end - first > kShown ? "...\"" : "\"";
  // "# define": the name must follow the "#" at once.
  if (end - first == 1 && SkipWhiteSpace(line, end) < line.size()) {
    text += " (the directive's name must follow \"#\" without a blank)";
  }
  return text;
}

}  // namespace

int HandleDefine(SourceState& run, std::string_view line, size_t cursor, std::string_view path,
                 long line_number) {
  std::string name;
  const int kind = GetWord(&name, kWordMaxLen, line, &cursor);
  if (name.empty()) {
    ReportInCurrentFile(run, line_number,
                        FormatText("ERROR: %.*s(%ld): Incorrectly formatted #define\a\n",
                                   static_cast<int>(path.size()), path.data(), line_number),
                        Severity::kError, DefineNameProblem(kind));
    return kExitBadDefine;
  }
  std::string_view value = line.substr(SkipWhiteSpace(line, cursor));
  if (value.empty()) {
    run.define_list.RetireDefine(name);
    return 0;
  }
  if (const auto failure = run.define_list.AddDefine(name, value)) {
    ReportInCurrentFile(
        run, line_number,
        FormatText("ERROR: malloc() #%ld failed trying to allocate %zu bytes of memory.\a\n",
                   failure->request, failure->size));
    return kExitNoMemory;
  }
  return 0;
}

int HandleDirective(SourceState& run, std::string_view line, size_t first, std::string_view path,
                    long line_number, OutputWriter& out) {
  size_t cursor = first;
  std::string word;
  GetWord(&word, kWordMaxLen, line, &cursor);
  switch (LookupKeyword(word, kCommandTable)) {
    case kDefineCode:
      return HandleDefine(run, line, cursor, path, line_number);
    case kIncludeCode:
      return HandleInclude(run, line, cursor, path, line_number, out);
    default:
      ReportInCurrentFile(run, line_number,
                          FormatText("Unknown #command on line %ld of file %.*s\n", line_number,
                                     static_cast<int>(path.size()), path.data()),
                          Severity::kError, UnknownDirective(line, first));
      return kExitUnknownDirective;
  }
}

}  // namespace marloven
