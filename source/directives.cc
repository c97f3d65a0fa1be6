// SPDX-License-Identifier: MIT

#include "source/directives.h"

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
  out.WriteIncludeStart(path, line_number);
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
  out.WriteIncludeEnd(path, line_number);
  return 0;
}

}  // namespace

int HandleDefine(SourceState& run, std::string_view line, size_t cursor, std::string_view path,
                 long line_number) {
  std::string name;
  GetWord(&name, kWordMaxLen, line, &cursor);
  if (name.empty()) {
    ReportInCurrentFile(run, line_number,
                        FormatText("ERROR: %.*s(%ld): Incorrectly formatted #define\a\n",
                                   static_cast<int>(path.size()), path.data(), line_number));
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
                                     static_cast<int>(path.size()), path.data()));
      return kExitUnknownDirective;
  }
}

}  // namespace marloven
