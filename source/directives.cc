// SPDX-License-Identifier: MIT

#include "source/directives.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/exit_codes.h"
#include "source/conditional_sections.h"
#include "source/expression.h"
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
constexpr int kUndefCode = 0x2355;
constexpr int kErrorCode = 0x2345;
constexpr int kWarningCode = 0x2357;
// The conditional directives, the only ones read in a skipped section.
constexpr int kIfCode = 0x4901;
constexpr int kIfdefCode = 0x4902;
constexpr int kIfndefCode = 0x4903;
constexpr int kElifCode = 0x4904;
constexpr int kElifdefCode = 0x4905;
constexpr int kElifndefCode = 0x4906;
constexpr int kElseCode = 0x4907;
constexpr int kEndifCode = 0x4908;

constexpr KeywordEntry kCommandTable[] = {
    {"#define", kDefineCode, 'I'},
    {"#include", kIncludeCode, 'I'},
    {"#undef", kUndefCode, 'I'},
    {"#ifdef", kIfdefCode, 'I'},
    {"#ifndef", kIfndefCode, 'I'},
    {"#if", kIfCode, 'I'},
    {"#elif", kElifCode, 'I'},
    {"#elifdef", kElifdefCode, 'I'},
    {"#elifndef", kElifndefCode, 'I'},
    {"#else", kElseCode, 'I'},
    {"#endif", kEndifCode, 'I'},
    {"#error", kErrorCode, 'I'},
    {"#warning", kWarningCode, 'I'},
    {nullptr, 0, 'I'},
};

bool IsConditional(int code) { return code >= kIfCode && code <= kEndifCode; }

// A byte that may continue a directive's name.
bool IsNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A directive's name as one number, byte i in bits 8i to 8i + 7; a name
// longer than eight bytes as one that no word starting with "#" is.
constexpr uint64_t NameBits(const char* name) {
  uint64_t bits = 0;
  for (size_t i = 0; name[i] != '\0'; ++i) {
    if (i == 8) return ~uint64_t{0};
    bits |= uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
  }
  return bits;
}

constexpr size_t kCommandCount = std::size(kCommandTable) - 1;
constexpr std::array<uint64_t, kCommandCount> kCommandBits = [] {
  std::array<uint64_t, kCommandCount> bits{};
  for (size_t i = 0; i < kCommandCount; ++i) bits[i] = NameBits(kCommandTable[i].Keyword);
  return bits;
}();

// The names are written in small letters, so that a word is compared with
// them once its capitals are folded.
constexpr bool SmallLettersOnly() {
  for (size_t i = 0; i < kCommandCount; ++i) {
    for (const char* c = kCommandTable[i].Keyword + 1; *c != '\0'; ++c) {
      if (*c < 'a' || *c > 'z') return false;
    }
  }
  return true;
}
static_assert(SmallLettersOnly());

// The directive whose name is the whole first word of `line`, at `first`,
// with *end set to the word's end; KEY_NOT_FOUND when the line holds fewer
// than eight bytes there, or the word is longer or names none. The eight
// bytes are read as one number, their capitals folded as LookupKeyword
// folds them.
int FirstWordDirective(std::string_view line, size_t first, size_t* end) {
  if (line.size() - first < 8) return KEY_NOT_FOUND;
  uint64_t word;
  std::memcpy(&word, line.data() + first, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = kOnes * 0x80;
  // The word ends at its first byte below "!" (the lowest one marked is
  // exact), or after all eight; it must end at white space or the line's
  // end.
  const uint64_t below = (word - kOnes * '!') & ~word & kHigh;
  const size_t length = below == 0 ? 8 : static_cast<size_t>(std::countr_zero(below)) / 8;
  *end = first + length;
  if (*end < line.size() && !IsWhiteSpace(line[*end])) return KEY_NOT_FOUND;
  if (length < 8) word &= (uint64_t{1} << (8 * length)) - 1;
  // On the low seven bits of each byte no sum carries into the next: a
  // high bit tells a byte from "A" up, and one past "Z"; bytes from 128
  // up are left as they are.
  const uint64_t low = word & (kOnes * 0x7F);
  const uint64_t from_a = low + kOnes * (0x80 - 'A');
  const uint64_t past_z = low + kOnes * (0x80 - 'Z' - 1);
  word |= (from_a & ~past_z & ~word & kHigh) >> 2;
  for (size_t i = 0; i < kCommandCount; ++i) {
    if (kCommandBits[i] == word) return kCommandTable[i].Code;
  }
  // No name of the table is equal, and the word holds no zero byte, so
  // that none of its length is: the word is none of them.
  return KEY_NOT_FOUND;
}

// The directive of the line whose "#" is at `first`, with *cursor moved to
// what follows its name and the white space after it. The name is the
// line's first word; a word that names none may still start with the name
// of one of the newer directives, ended by a byte that cannot continue a
// name, as in "#if(LEVEL > 1)" or "#endif/* DEBUG */".
int DirectiveCode(std::string_view line, size_t first, size_t* cursor) {
  // The usual line: its first word is the name of one.
  size_t word_end;
  int code = FirstWordDirective(line, first, &word_end);
  if (code >= 0) {
    *cursor = SkipWhiteSpace(line, word_end);
    return code;
  }
  // The word starts with "#": a plain word, up to white space, read as
  // GetWord reads it (a word too long to read leaves the cursor and names
  // nothing).
  word_end = PlainWordEnd(line, first);
  code = KEY_EMPTY;
  *cursor = first;
  if (word_end - first < kWordMaxLen) {
    code = LookupKeyword(line.substr(first, word_end - first), kCommandTable);
    *cursor = SkipWhiteSpace(line, word_end);
  }
  if (code >= 0) return code;
  size_t end = first + 1;
  while (end < line.size() && IsNameByte(line[end])) ++end;
  const int prefix = LookupKeyword(line.substr(first, end - first), kCommandTable);
  if (!IsConditional(prefix) && prefix != kErrorCode && prefix != kWarningCode) return code;
  *cursor = SkipWhiteSpace(line, end);
  return prefix;
}

// The directive's name as messages show it.
const char* DirectiveName(int code) {
  for (const KeywordEntry* entry = kCommandTable; entry->Keyword != nullptr; ++entry) {
    if (entry->Code == code) return entry->Keyword;
  }
  return "#";
}

// Reports a fault in the sections of `path` at `line`; returns its code.
int SectionError(SourceState& run, std::string_view path, long line, const std::string& text) {
  ReportInCurrentFile(run, line,
                      FormatText("ERROR: %.*s(%ld): %s\a\a\n\n", static_cast<int>(path.size()),
                                 path.data(), line, text.c_str()),
                      Severity::kError, text);
  return kExitSectionError;
}

// Reads the NAME of an #ifdef-like line into *defined: whether it is a
// current definition.
int ReadDefinedName(SourceState& run, int code, std::string_view line, size_t cursor,
                    std::string_view path, long line_number, bool* defined) {
  std::string name;
  const int result = GetWord(&name, kWordMaxLen, line, &cursor);
  if (result == WORD_NONE || (result >= 0 && name.empty())) {
    return SectionError(run, path, line_number,
                        std::string(DirectiveName(code)) + " needs a name");
  }
  if (result < 0) {
    return SectionError(run, path, line_number,
                        std::string("the name after ") + DirectiveName(code) + " cannot be read");
  }
  *defined = run.define_list.FindActive(name) != nullptr;
  return 0;
}

// Decides the condition of an #if…/#elif… line into *chosen.
int ReadCondition(SourceState& run, int code, std::string_view line, size_t cursor,
                  std::string_view path, long line_number, bool* chosen) {
  if (code == kIfCode || code == kElifCode) {
    int64_t value;
    std::string error;
    if (!EvaluateExpression(line.substr(cursor), run.define_list, &value, &error)) {
      return SectionError(run, path, line_number,
                          std::string(DirectiveName(code)) + ": " + error);
    }
    *chosen = value != 0;
    return 0;
  }
  bool defined = false;
  if (int failed = ReadDefinedName(run, code, line, cursor, path, line_number, &defined)) {
    return failed;
  }
  *chosen = (code == kIfndefCode || code == kElifndefCode) ? !defined : defined;
  return 0;
}

int HandleConditional(SourceState& run, ConditionalSections& sections, int code,
                      std::string_view line, size_t cursor, std::string_view path,
                      long line_number) {
  if (code == kIfCode || code == kIfdefCode || code == kIfndefCode) {
    bool chosen = false;
    // The condition of a section inside a skipped one is never looked at.
    if (sections.active()) {
      if (int failed = ReadCondition(run, code, line, cursor, path, line_number, &chosen)) {
        return failed;
      }
    }
    sections.Open(line_number, DirectiveName(code), chosen);
    return 0;
  }
  const char* name = DirectiveName(code);
  if (sections.empty()) {
    return SectionError(run, path, line_number, std::string(name) + " without #if");
  }
  if (code == kEndifCode) {
    sections.Close();
    return 0;
  }
  const Section& section = sections.innermost();
  if (section.else_line != 0) {
    return SectionError(run, path, line_number,
                        std::string(name) + " after the #else of line " +
                            std::to_string(section.else_line));
  }
  bool chosen = code == kElseCode;
  // A condition is read only where it decides something.
  if (code != kElseCode && sections.NextBranchOpen()) {
    if (int failed = ReadCondition(run, code, line, cursor, path, line_number, &chosen)) {
      return failed;
    }
  }
  sections.NextBranch(chosen, code == kElseCode ? line_number : 0);
  return 0;
}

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

// #undef NAME: as #define NAME with no value; what follows the name is
// ignored.
int HandleUndef(SourceState& run, std::string_view line, size_t cursor, std::string_view path,
                long line_number) {
  std::string name;
  GetWord(&name, kWordMaxLen, line, &cursor);
  if (name.empty()) {
    ReportInCurrentFile(run, line_number,
                        FormatText("ERROR: %.*s(%ld): Incorrectly formatted #undef\a\n",
                                   static_cast<int>(path.size()), path.data(), line_number),
                        Severity::kError, "#undef without a name");
    return kExitBadDefine;
  }
  run.define_list.RetireDefine(name);
  return 0;
}

// #error stops the run; #warning reports and goes on. Either shows the
// rest of the line as it is (or its own name when there is none).
int HandleUserMessage(SourceState& run, int code, std::string_view line, size_t cursor,
                      std::string_view path, long line_number) {
  std::string_view text = line.substr(cursor);
  if (text.empty()) text = DirectiveName(code);
  const bool stops = code == kErrorCode;
  ReportInCurrentFile(run, line_number,
                      FormatText(stops ? "ERROR: %.*s(%ld): %.*s\a\a\n\n"
                                       : "WARNING: %.*s(%ld): %.*s\n",
                                 static_cast<int>(path.size()), path.data(), line_number,
                                 static_cast<int>(text.size()), text.data()),
                      stops ? Severity::kError : Severity::kWarning, text);
  return stops ? kExitUserError : 0;
}

}  // namespace

namespace {

// Reports the memory request of a definition that failed; returns the
// run's exit code.
[[gnu::noinline]] int DefineFailed(SourceState& run, long line_number,
                                   const AllocationFailure& failure) {
  ReportInCurrentFile(
      run, line_number,
      FormatText("ERROR: malloc() #%ld failed trying to allocate %zu bytes of memory.\a\n",
                 failure.request, failure.size));
  return kExitNoMemory;
}

// Makes the definition of `name` as `value`, or retires it when there is
// no value.
[[gnu::always_inline]] inline int Define(SourceState& run, std::string_view name,
                                         std::string_view value, long line_number) {
  if (value.empty()) {
    run.define_list.RetireDefine(name);
    return 0;
  }
  if (const auto failure = run.define_list.AddDefine(name, value)) [[unlikely]] {
    return DefineFailed(run, line_number, *failure);
  }
  return 0;
}

// HandleDefine for every name: a quoted one is decoded, a missing or bad
// one reported.
[[gnu::noinline, gnu::cold]] int HandleAnyDefine(SourceState& run, std::string_view line, size_t cursor,
                                      std::string_view path, long line_number) {
  // A plain name is read where it stands in the line; a quoted one is
  // decoded into `quoted`.
  std::string quoted;
  std::string_view name;
  const int kind = GetWordView(&name, &quoted, kWordMaxLen, line, &cursor);
  if (name.empty()) {
    ReportInCurrentFile(run, line_number,
                        FormatText("ERROR: %.*s(%ld): Incorrectly formatted #define\a\n",
                                   static_cast<int>(path.size()), path.data(), line_number),
                        Severity::kError, DefineNameProblem(kind));
    return kExitBadDefine;
  }
  // The cursor stands after the name and the white space that follows it.
  return Define(run, name, line.substr(cursor), line_number);
}

// HandleDefine: the usual name, plain and read where it stands, without
// the word reader's storage for a quoted one.
[[gnu::always_inline]] inline int HandleDefineLine(SourceState& run, std::string_view line,
                                                   size_t cursor, std::string_view path,
                                                   long line_number) {
  const size_t start = SkipWhiteSpace(line, cursor);
  if (start < line.size() && line[start] != '"' && line[start] != '\'') {
    const size_t after = PlainWordEnd(line, start);
    if (after - start < kWordMaxLen) {
      return Define(run, line.substr(start, after - start),
                    line.substr(SkipWhiteSpace(line, after)), line_number);
    }
  }
  return HandleAnyDefine(run, line, cursor, path, line_number);
}

}  // namespace

int HandleDefine(SourceState& run, std::string_view line, size_t cursor, std::string_view path,
                 long line_number) {
  return HandleDefineLine(run, line, cursor, path, line_number);
}

int MakeCommandLineDefinitions(SourceState& run) {
  for (const CommandLineDefinition& definition : run.command_line_definitions) {
    if (definition.value.empty()) {
      run.define_list.RetireDefine(definition.name);
      continue;
    }
    if (const auto failure = run.define_list.AddDefine(definition.name, definition.value)) {
      ReportInCurrentFile(
          run, 0,
          FormatText("ERROR: malloc() #%ld failed trying to allocate %zu bytes of memory.\a\n",
                     failure->request, failure->size));
      return kExitNoMemory;
    }
  }
  return 0;
}

namespace {

// Any directive but the usual "#define".
[[gnu::noinline]] int HandleAnyDirective(SourceState& run, ConditionalSections& sections,
                                         std::string_view line, size_t first,
                                         std::string_view path, long line_number,
                                         OutputWriter& out) {
  size_t cursor;
  const int code = DirectiveCode(line, first, &cursor);
  if (IsConditional(code)) {
    return HandleConditional(run, sections, code, line, cursor, path, line_number);
  }
  switch (code) {
    case kDefineCode:
      return HandleDefine(run, line, cursor, path, line_number);
    case kIncludeCode:
      return HandleInclude(run, line, cursor, path, line_number, out);
    case kUndefCode:
      return HandleUndef(run, line, cursor, path, line_number);
    case kErrorCode:
    case kWarningCode:
      return HandleUserMessage(run, code, line, cursor, path, line_number);
    default:
      ReportInCurrentFile(run, line_number,
                          FormatText("Unknown #command on line %ld of file %.*s\n", line_number,
                                     static_cast<int>(path.size()), path.data()),
                          Severity::kError, UnknownDirective(line, first));
      return kExitUnknownDirective;
  }
}

}  // namespace

int HandleDirective(SourceState& run, ConditionalSections& sections, std::string_view line,
                    size_t first, std::string_view path, long line_number, OutputWriter& out) {
  // The usual directive, "#define" as written in small letters and white
  // space after it, is told without reading its name as a word (the
  // reading of the definition's name passes over the rest of the white
  // space).
  if (line.size() - first > 7 && std::memcmp(line.data() + first, "#define", 7) == 0 &&
      IsWhiteSpace(line[first + 7])) {
    return HandleDefineLine(run, line, first + 8, path, line_number);
  }
  return HandleAnyDirective(run, sections, line, first, path, line_number, out);
}

int HandleSkippedLine(SourceState& run, ConditionalSections& sections, std::string_view line,
                      std::string_view path, long line_number) {
  const size_t first = SkipWhiteSpace(line);
  if (first == line.size() || line[first] != '#' || IsRexxHashLine(line, first)) return 0;
  size_t cursor;
  const int code = DirectiveCode(line, first, &cursor);
  if (!IsConditional(code)) return 0;
  return HandleConditional(run, sections, code, line, cursor, path, line_number);
}

int CheckSectionsClosed(SourceState& run, const ConditionalSections& sections,
                        std::string_view path) {
  if (sections.empty()) return 0;
  const Section& open = sections.innermost();
  return SectionError(run, path, open.line,
                      std::string(open.opened_by) + " without #endif: the file ends inside it");
}

}  // namespace marloven
