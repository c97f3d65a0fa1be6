// SPDX-License-Identifier: MIT
// A whole run, in-process, on fuzzed sources.
//
// The input is split at 0xFF bytes: its first byte picks the options, then
// come the main file and two files "a" and "b" that it can include. The
// three files, and the output, live in a temporary folder of this process;
// MARLOVEN lists the folder of "a" and "b" and then the folder of the main
// file and the output, so that short names also reach those two.
//
// The invariants checked against the output file and the run's state:
//   - no temporary file of the output is left; the output is missing only
//     when an include named it (then it is never written);
//   - every line ends in CR LF, and the output starts with the header; the
//     writer's line count and the line map's are the output's lines;
//   - the tool's own lines (the line map says which) are the header and
//     well-nested START/END FILE and FILE>/FILE< markers; every other line
//     comes from a line of the file whose markers enclose it;
//   - for the three files written here, a model of the line rules says
//     which lines are written, which are includes and which are dropped:
//     each processing of a file writes exactly its written lines and
//     includes, in order;
//   - unless an include names some other file, or an #if expression that
//     decides a branch is more than a number, a literal model of the whole
//     run (conditional sections too) gives the exit code, every byte of the
//     output, the lines read and each definition's hits;
//   - a run that succeeds has balanced markers, a line map as long as the
//     output, TotalLinesRead equal to the lines of every processed file, the
//     summary's count and nothing but warnings on the error text;
//   - a run that stops returns a known non-zero code and says why on the
//     error text.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "defines/version.h"
#include "driver/run.h"
#include "driver/run_state.h"
#include "driver/run_summary.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/reference_cleanup.h"
#include "fuzz/reference_word.h"
#include "platform/console.h"
#include "platform/exit_codes.h"
#include "source/path_search.h"
#include "tests/support/stand_in_checkers.h"
#include "text/white_space.h"
#include "tests/support/string_console.h"

namespace {

using namespace marloven;

constexpr char kSeparator = '\xFF';
// Bounds what definition chains can make of a line, and so the size of the
// output: a few thousand lines of at most 64 KiB each.
constexpr size_t kMaxLine = size_t{64} << 10;
constexpr const char* kStamp = "Sun Sep 09 2001 01:46:40AM";

struct Workspace {
  std::string root;
  std::string include_dir;
  std::string main_path;
  std::string a_path;
  std::string b_path;
  std::string out_path;
};

Workspace* g_work = nullptr;

void RemoveWorkspace() {
  if (g_work == nullptr) return;
  std::error_code ignored;
  std::filesystem::remove_all(g_work->root, ignored);
}

const Workspace& GetWorkspace() {
  if (g_work != nullptr) return *g_work;
  std::string base = "/dev/shm";
  if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0') base = tmp;
  if (access(base.c_str(), W_OK) != 0) base = "/tmp";
  std::string pattern = base + "/marloven-fuzz.XXXXXX";
  FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
  g_work = new Workspace;
  g_work->root = pattern;
  g_work->include_dir = pattern + "/inc";
  FUZZ_CHECK(mkdir(g_work->include_dir.c_str(), 0700) == 0);
  g_work->main_path = pattern + "/main.rxs";
  g_work->a_path = g_work->include_dir + "/a";
  g_work->b_path = g_work->include_dir + "/b";
  g_work->out_path = pattern + "/out.cmd";
  std::atexit(RemoveWorkspace);
  return *g_work;
}

void WriteFile(const std::string& path, std::string_view text) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  FUZZ_CHECK(fd >= 0);
  FUZZ_CHECK(write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()));
  FUZZ_CHECK(close(fd) == 0);
}

std::string ReadFile(const std::string& path) {
  std::string text;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return text;
  char buffer[1 << 16];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  std::fclose(file);
  return text;
}

// The lines the reader returns for `text`: each line feed ends one (a CR
// before it goes too), and a rest without one is a last line, less a Ctrl-Z
// that is the final byte.
std::vector<std::string> SplitSourceLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t lf; (lf = text.find('\n', start)) != std::string_view::npos; start = lf + 1) {
    std::string_view line = text.substr(start, lf - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
  }
  std::string_view rest = text.substr(start);
  if (!rest.empty() && rest.back() == '\x1A') rest.remove_suffix(1);
  if (!rest.empty()) lines.emplace_back(rest);
  return lines;
}

// What the line rules make of one source line.
enum class Fate { kDropped, kWritten, kInclude, kOtherDirective };

struct ModelLine {
  Fate fate = Fate::kDropped;
};

// Each source line's fate, by line number from 1 (entry 0 unused).
using SourceModel = std::vector<ModelLine>;

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// A directive line's name and where what follows it starts, as the tool
// reads it: the first word, or else the leading "#" and letters, digits
// and "_" when they name a conditional directive, #error or #warning.
std::string ModelDirective(std::string_view line, size_t first, size_t* cursor) {
  const marloven_fuzz::Scanned command = marloven_fuzz::ReferenceGetWord(line, kWordMaxLen, first);
  std::string lower = LowerCase(command.word);
  *cursor = command.cursor;
  static const char* const kNames[] = {"#define", "#include", "#undef", "#if", "#ifdef",
                                       "#ifndef", "#elif", "#elifdef", "#elifndef", "#else",
                                       "#endif", "#error", "#warning"};
  for (const char* name : kNames) {
    if (lower == name) return lower;
  }
  size_t end = first + 1;
  while (end < line.size() &&
         (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_')) {
    ++end;
  }
  const std::string prefix = LowerCase(line.substr(first, end - first));
  for (int i = 3; i < 13; ++i) {
    if (prefix == kNames[i]) {
      *cursor = SkipWhiteSpace(line, end);
      return prefix;
    }
  }
  return lower;
}

// "#=" and "#." start REXX lines, not directives.
bool IsHashSymbolLine(std::string_view line, size_t first) {
  return first + 1 < line.size() && (line[first + 1] == '=' || line[first + 1] == '.');
}

bool IsConditionalName(const std::string& name) {
  for (const char* conditional :
       {"#if", "#ifdef", "#ifndef", "#elif", "#elifdef", "#elifndef", "#else", "#endif"}) {
    if (name == conditional) return true;
  }
  return false;
}

// The main file's first line is dropped when it starts with "#!". A file
// with conditional lines has no model here: which lines it writes depends
// on what is defined when it is read.
SourceModel ModelSource(std::string_view text, const RunOptions& options, bool main_file) {
  SourceModel model(1);
  for (std::string line : SplitSourceLines(text)) {
    // A line that holds a zero byte stops the run: no line from it on is
    // written.
    if (line.find('\0') != std::string::npos) break;
    ModelLine& fate = model.emplace_back();
    line = marloven_fuzz::ReferenceCut(line, ";;");
    if (main_file && model.size() == 2 && line.starts_with("#!")) continue;
    size_t first = SkipWhiteSpace(line);
    if (first == line.size()) {
      if (!options.RemoveBlankLines) fate.fate = Fate::kWritten;
      continue;
    }
    if (line[first] == ';') continue;
    if (line[first] == '#' && !IsHashSymbolLine(line, first)) {
      size_t cursor;
      const std::string name = ModelDirective(line, first, &cursor);
      if (IsConditionalName(name)) return SourceModel();
      fate.fate = name == "#include" ? Fate::kInclude : Fate::kOtherDirective;
      continue;
    }
    if (options.RemoveComments) line = marloven_fuzz::ReferenceRemoveComments(line);
    first = SkipWhiteSpace(line);
    if (first == line.size() || line[first] == ';') continue;
    fate.fate = Fate::kWritten;
  }
  return model;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Reads "N" in text at *at, moving *at past it.
long ReadNumber(std::string_view text, size_t* at) {
  size_t begin = *at;
  long value = 0;
  while (*at < text.size() && text[*at] >= '0' && text[*at] <= '9') {
    value = value * 10 + (text[*at] - '0');
    ++*at;
  }
  FUZZ_CHECK(*at > begin);
  return value;
}

// A marker line "/* @ <tag><path><tail> */", where the path is everything
// up to the last occurrence of `tail_start`.
bool ParseMarker(std::string_view line, std::string_view tag, std::string_view tail_start,
                 std::string_view* path, std::string_view* tail) {
  const std::string_view head = "/* @ ";
  if (!StartsWith(line, head) || line.substr(head.size(), tag.size()) != tag) return false;
  FUZZ_CHECK(line.size() >= 3 && line.substr(line.size() - 3) == " */");
  std::string_view body = line.substr(head.size() + tag.size());
  body.remove_suffix(3);
  size_t split = body.rfind(tail_start);
  FUZZ_CHECK(split != std::string_view::npos);
  *path = body.substr(0, split);
  *tail = body.substr(split + tail_start.size());
  return true;
}

// The three files written here, and what else a short name can reach.
enum class Target { kMain, kA, kB, kOutput, kMissing, kUnknown };

// A literal model of a whole run over the three files: it plays every line
// through the rules in the plainest way (every definition tried in turn,
// each replacement by a fresh string) and writes the output the run must
// write. It cannot tell what an include of another file does.
class RunModel {
 public:
  struct Definition {
    std::string name;
    std::string value;
    bool active;
    int64_t hits;
  };

  RunModel(const Workspace& work, const std::string_view files[3], const RunOptions& options,
           const BuiltinTexts& run_texts)
      : options_(options), texts_(run_texts) {
    for (int i = 0; i < 3; ++i) files_[i] = files[i];
    shown_[0] = UpperCase(work.main_path);
    shown_[1] = UpperCase(JoinPath(work.include_dir, "a"));
    shown_[2] = UpperCase(JoinPath(work.include_dir, "b"));
    texts_.OutputPath = UpperCase(work.out_path);
    texts_.OutputBaseName = "OUT.CMD";
    texts_.InputPath = shown_[0];
    texts_.BuiltAtText = kStamp;
  }

  // Plays the run; returns its exit code, or -1 when the model cannot tell.
  int Play() {
    output_ = "/*\r\n * MARLOVEN VERSION: " + std::string(kProgramVersion) +
              "\r\n * BUILT AT        : " + std::string(kStamp) +
              "\r\n * SOURCE          : " + shown_[0] +
              "\r\n * DESTINATION     : " + texts_.OutputPath + "\r\n */\r\n\r\n";
    output_lines_ = 7;
    chain_ = {Target::kMain};
    return PlayFile(Target::kMain);
  }

  const std::string& output() const { return output_; }
  /// True when an include named the output, which is then never written.
  bool output_removed() const { return output_removed_; }
  const std::vector<Definition>& definitions() const { return definitions_; }
  long total_lines() const { return total_lines_; }

 private:
  // Replaces every occurrence, left to right, without searching what was
  // put in; returns the count, or -1 (line unchanged) when the result would
  // be longer than the bound.
  static long Replace(std::string* line, std::string_view find, std::string_view by) {
    long count = 0;
    for (size_t at = line->find(find); at != std::string::npos;
         at = line->find(find, at + find.size())) {
      ++count;
    }
    if (count == 0) return 0;
    const size_t size = line->size() - count * find.size() + count * by.size();
    if (size > kMaxLine) return -1;
    std::string result;
    size_t from = 0;
    for (size_t at = line->find(find); at != std::string::npos; at = line->find(find, from)) {
      result += line->substr(from, at - from);
      result += by;
      from = at + find.size();
    }
    result += line->substr(from);
    *line = result;
    return count;
  }

  void Retire(const std::string& name) {
    for (Definition& definition : definitions_) {
      if (definition.active && definition.name == name) definition.active = false;
    }
  }

  void Marker(const std::string& text) {
    output_ += text + "\r\n";
    ++output_lines_;
  }

  bool IsDefined(const std::string& name) const {
    for (const Definition& definition : definitions_) {
      if (definition.active && definition.name == name) return true;
    }
    return false;
  }

  // An open section of the file being played.
  struct Section {
    bool outer;  // the lines around it are read
    bool taken;  // a branch was chosen
    bool after_else;
  };

  // Whether the condition of `name` after `cursor` holds: 0, or the exit
  // code, or -1 when the model cannot tell (an expression that is not a
  // plain number).
  int Condition(const std::string& name, const std::string& line, size_t cursor, bool* holds) {
    if (name == "#if" || name == "#elif") {
      std::string text = line.substr(SkipWhiteSpace(line, cursor));
      while (!text.empty() && IsWhiteSpace(text.back())) text.pop_back();
      if (text.empty()) return kExitSectionError;
      if (text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return -1;
      *holds = std::stoll(text) != 0;
      return 0;
    }
    const marloven_fuzz::Scanned word = marloven_fuzz::ReferenceGetWord(line, kWordMaxLen, cursor);
    if (word.word.empty()) return kExitSectionError;
    *holds = IsDefined(word.word) != (name.find("ndef") != std::string::npos);
    return 0;
  }

  // Plays a conditional line; `*reading` says whether the lines after it
  // are read.
  int PlayConditional(const std::string& name, const std::string& line, size_t cursor,
                      std::vector<Section>& sections, bool* reading) {
    if (name == "#if" || name == "#ifdef" || name == "#ifndef") {
      bool holds = false;
      if (*reading) {
        if (int code = Condition(name, line, cursor, &holds)) return code;
      }
      sections.push_back(Section{*reading, *reading && holds, false});
      *reading = *reading && holds;
      return 0;
    }
    if (sections.empty()) return kExitSectionError;
    Section& section = sections.back();
    if (name == "#endif") {
      *reading = section.outer;
      sections.pop_back();
      return 0;
    }
    if (section.after_else) return kExitSectionError;
    bool holds = name == "#else";
    if (name != "#else" && section.outer && !section.taken) {
      if (int code = Condition(name, line, cursor, &holds)) return code;
    }
    *reading = section.outer && !section.taken && holds;
    section.taken = section.taken || *reading;
    section.after_else = name == "#else";
    return 0;
  }

  int PlayFile(Target file) {
    const std::string& shown = shown_[static_cast<int>(file)];
    Marker("/* @ START FILE: " + shown + " (" + kStamp + ") */");
    const std::vector<std::string> lines = SplitSourceLines(files_[static_cast<int>(file)]);
    std::vector<Section> sections;
    bool reading = true;
    for (size_t index = 0; index < lines.size(); ++index) {
      const long number = static_cast<long>(index + 1);
      // A line that holds a zero byte stops the run at that line.
      if (lines[index].find('\0') != std::string::npos) return kExitReadError;
      std::string line = lines[index];
      line = marloven_fuzz::ReferenceCut(line, ";;");
      // Only the main file at the top is ever played as the first in the chain.
      if (number == 1 && chain_.size() == 1 && line.starts_with("#!")) continue;
      size_t first = SkipWhiteSpace(line);
      if (!reading) {
        // Only the conditional lines of a skipped section count.
        if (first == line.size() || line[first] != '#' || IsHashSymbolLine(line, first)) continue;
        size_t cursor;
        const std::string name = ModelDirective(line, first, &cursor);
        if (!IsConditionalName(name)) continue;
        if (int code = PlayConditional(name, line, cursor, sections, &reading)) return code;
        continue;
      }
      if (first == line.size()) {
        if (!options_.RemoveBlankLines) Marker("");
        continue;
      }
      if (line[first] == ';') continue;
      if (line[first] == '#' && !IsHashSymbolLine(line, first)) {
        size_t cursor;
        const std::string lower = ModelDirective(line, first, &cursor);
        const marloven_fuzz::Scanned word =
            marloven_fuzz::ReferenceGetWord(line, kWordMaxLen, cursor);
        if (IsConditionalName(lower)) {
          if (int code = PlayConditional(lower, line, cursor, sections, &reading)) return code;
          continue;
        }
        if (lower == "#undef") {
          if (word.word.empty()) return kExitBadDefine;
          Retire(word.word);
          continue;
        }
        if (lower == "#error") return kExitUserError;
        if (lower == "#warning") continue;
        if (lower == "#define") {
          if (word.word.empty()) return kExitBadDefine;
          const std::string value = line.substr(SkipWhiteSpace(line, word.cursor));
          Retire(word.word);
          if (!value.empty()) definitions_.push_back(Definition{word.word, value, true, 0});
          continue;
        }
        if (lower != "#include") return kExitUnknownDirective;
        Marker("/* @ FILE>: " + shown + ", LINE: " + std::to_string(number) + " */");
        Target target = Target::kUnknown;
        if (word.word.empty()) target = Target::kMissing;
        if (word.word == "a") target = Target::kA;
        if (word.word == "b") target = Target::kB;
        if (word.word == "main.rxs") target = Target::kMain;
        if (word.word == "out.cmd") target = Target::kOutput;
        if (target == Target::kUnknown) return -1;
        if (target == Target::kOutput) output_removed_ = true;
        if (target == Target::kMissing || target == Target::kOutput) return kExitCannotOpen;
        for (Target open : chain_) {
          if (open == target) return kExitIncludeNesting;
        }
        chain_.push_back(target);
        if (int code = PlayFile(target)) return code;
        chain_.pop_back();
        Marker("/* @ FILE<: " + shown + ", LINE: " + std::to_string(number) + " */");
        continue;
      }
      if (options_.RemoveComments) line = marloven_fuzz::ReferenceRemoveComments(line);
      first = SkipWhiteSpace(line);
      if (first == line.size() || line[first] == ';') continue;
      ++output_lines_;
      for (Definition& definition : definitions_) {
        if (!definition.active) continue;
        long hits = Replace(&line, definition.name, definition.value);
        if (hits < 0) return kExitNoMemory;
        definition.hits += hits;
      }
      const std::string builtins[][2] = {
          {"{DateDDMMYY}", texts_.DateText},
          {"{Time}", texts_.TimeText},
          {"{TimeVersion}", texts_.TimeVersionText},
          {"{__FILE__}", shown},
          {"{__file__}", std::string(BaseName(shown))},
          {"{__LINE__}", std::to_string(number)},
          {"{__OFILE__}", texts_.OutputPath},
          {"{__ofile__}", texts_.OutputBaseName},
          {"{__OLINE__}", std::to_string(output_lines_)},
          {"{BuiltAt}", texts_.BuiltAtText},
          {"{MarlovenVersion}", std::string(kProgramVersion)},
          {"{__IFILE__}", texts_.InputPath},
      };
      for (const auto& builtin : builtins) {
        if (line.find('{') == std::string::npos) break;
        if (Replace(&line, builtin[0], builtin[1]) < 0) return kExitNoMemory;
      }
      if (options_.RemoveIndents) line = line.substr(SkipWhiteSpace(line));
      output_ += line + "\r\n";
      if (options_.DieOnSussText &&
          (line.find("&&") != std::string::npos || line.find("!=") != std::string::npos)) {
        return kExitSussText;
      }
    }
    if (!sections.empty()) return kExitSectionError;
    Marker("/* @ END   FILE: " + shown + " (processed " + std::to_string(lines.size()) +
           " lines) */");
    total_lines_ += static_cast<long>(lines.size());
    return 0;
  }

  std::string_view files_[3];
  std::string shown_[3];
  RunOptions options_;
  BuiltinTexts texts_;
  std::string output_;
  long output_lines_ = 0;
  bool output_removed_ = false;
  long total_lines_ = 0;
  std::vector<Target> chain_;
  std::vector<Definition> definitions_;
};

struct Frame {
  std::string path;       // shown path of the file being read
  std::string site_path;  // where it was included from (empty: main)
  long site_line = 0;
  const SourceModel* model = nullptr;  // null for a file not written here
  long last_line = 0;                  // the last line that wrote something
};

// Checks that line `line` of the frame's file wrote `fate` next.
void CheckNextLine(Frame& frame, long line, Fate fate) {
  FUZZ_CHECK(line > frame.last_line);
  if (frame.model != nullptr) {
    const SourceModel& model = *frame.model;
    FUZZ_CHECK(line < static_cast<long>(model.size()));
    FUZZ_CHECK(model[line].fate == fate);
    // Nothing in between wrote anything.
    for (long skipped = frame.last_line + 1; skipped < line; ++skipped) {
      FUZZ_CHECK(model[skipped].fate == Fate::kDropped ||
                 model[skipped].fate == Fate::kOtherDirective);
    }
  }
  frame.last_line = line;
}

// At a file's END marker: no line after the last one seen writes anything.
void CheckFileDone(const Frame& frame) {
  if (frame.model == nullptr) return;
  const SourceModel& model = *frame.model;
  for (size_t rest = frame.last_line + 1; rest < model.size(); ++rest) {
    FUZZ_CHECK(model[rest].fate == Fate::kDropped || model[rest].fate == Fate::kOtherDirective);
  }
}

struct CheckedOutput {
  long lines = 0;
  long lines_read = 0;    // sum of the END markers' counts
  bool balanced = false;  // the main file's END marker is the last line
};

// Checks the output against its structure and, for the files written here
// (`models`, by shown path), against the model of each.
CheckedOutput CheckOutput(const std::string& output, const RunState& run,
                          const std::map<std::string, SourceModel>& models) {
  const Workspace& work = GetWorkspace();
  CheckedOutput result;
  FUZZ_CHECK(output.size() >= 2 && output.substr(output.size() - 2) == "\r\n");
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t lf; (lf = output.find('\n', start)) != std::string::npos; start = lf + 1) {
    FUZZ_CHECK(lf > 0 && output[lf - 1] == '\r');
    lines.push_back(std::string_view(output).substr(start, lf - 1 - start));
  }
  result.lines = static_cast<long>(lines.size());
  // The writer counts the lines it writes, a stopped run's too; the line
  // map records each.
  const LineMap& line_map = run.source.line_map;
  FUZZ_CHECK(run.writer.lines() == result.lines);
  FUZZ_CHECK(line_map.lines() == result.lines);

  const std::string header[] = {
      "/*",
      " * MARLOVEN VERSION: " + std::string(kProgramVersion),
      std::string(" * BUILT AT        : ") + kStamp,
      " * SOURCE          : " + UpperCase(work.main_path),
      " * DESTINATION     : " + UpperCase(work.out_path),
      " */",
      "",
  };
  FUZZ_CHECK(lines.size() >= 7);
  for (size_t i = 0; i < 7; ++i) FUZZ_CHECK(lines[i] == header[i]);
  // Each line of the tool's own stands for a place in a source: the header
  // for the main file's line 1, a file's markers for its first and last
  // lines, an include's markers for the #include line.
  auto check_own_place = [&](size_t i, std::string_view path, long line) {
    uint32_t file = 0;
    long at = 0;
    FUZZ_CHECK(line_map.LookupOwn(static_cast<long>(i + 1), &file, &at));
    FUZZ_CHECK(file < run.source.sources.size() && run.source.sources[file].shown_path == path);
    FUZZ_CHECK(at == line);
  };
  if (!run.source.sources.empty()) {
    for (size_t i = 0; i < 7; ++i) check_own_place(i, UpperCase(work.main_path), 1);
  }

  std::vector<Frame> stack;
  bool main_ended = false;
  // A FILE> marker waits for the START of the file it includes.
  bool include_pending = false;
  Frame pending;
  for (size_t i = 7; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    FUZZ_CHECK(!main_ended);
    std::string shown_path;
    long source_line = 0;
    if (line_map.Lookup(static_cast<long>(i + 1), &shown_path, &source_line)) {
      // A source line: it belongs to the innermost open file.
      FUZZ_CHECK(!include_pending);
      FUZZ_CHECK(!stack.empty());
      Frame& frame = stack.back();
      FUZZ_CHECK(shown_path == frame.path);
      FUZZ_CHECK(source_line >= 1);
      CheckNextLine(frame, source_line, Fate::kWritten);
      continue;
    }
    std::string_view path, tail;
    if (ParseMarker(line, "START FILE: ", " (", &path, &tail)) {
      FUZZ_CHECK(tail == std::string(kStamp) + ")");
      FUZZ_CHECK(stack.empty() == !include_pending);
      Frame frame = include_pending ? pending : Frame{};
      frame.path = std::string(path);
      if (auto model = models.find(frame.path); model != models.end() && !model->second.empty()) {
        frame.model = &model->second;
      }
      if (stack.empty()) FUZZ_CHECK(frame.path == UpperCase(work.main_path));
      check_own_place(i, frame.path, 1);
      stack.push_back(frame);
      include_pending = false;
    } else if (ParseMarker(line, "END   FILE: ", " (processed ", &path, &tail)) {
      FUZZ_CHECK(!include_pending && !stack.empty());
      FUZZ_CHECK(path == stack.back().path);
      size_t at = 0;
      long count = ReadNumber(tail, &at);
      FUZZ_CHECK(tail.substr(at) == " lines)");
      if (stack.back().model != nullptr) {
        FUZZ_CHECK(count == static_cast<long>(stack.back().model->size()) - 1);
      }
      CheckFileDone(stack.back());
      check_own_place(i, path, count > 0 ? count : 1);
      result.lines_read += count;
      Frame closed = stack.back();
      stack.pop_back();
      if (stack.empty()) {
        main_ended = true;
      } else {
        // The include marker that closes the include must follow at once.
        FUZZ_CHECK(i + 1 < lines.size());
        std::string_view site, site_tail;
        FUZZ_CHECK(ParseMarker(lines[i + 1], "FILE<: ", ", LINE: ", &site, &site_tail));
        FUZZ_CHECK(site == closed.site_path && site == stack.back().path);
        size_t number_at = 0;
        FUZZ_CHECK(ReadNumber(site_tail, &number_at) == closed.site_line);
        FUZZ_CHECK(number_at == site_tail.size());
        FUZZ_CHECK(!line_map.Lookup(static_cast<long>(i + 2), &shown_path, &source_line));
        check_own_place(i + 1, site, closed.site_line);
        ++i;
      }
    } else if (ParseMarker(line, "FILE>: ", ", LINE: ", &path, &tail)) {
      FUZZ_CHECK(!include_pending && !stack.empty());
      FUZZ_CHECK(path == stack.back().path);
      size_t at = 0;
      pending = Frame{};
      pending.site_path = std::string(path);
      pending.site_line = ReadNumber(tail, &at);
      FUZZ_CHECK(at == tail.size());
      CheckNextLine(stack.back(), pending.site_line, Fate::kInclude);
      check_own_place(i, path, pending.site_line);
      include_pending = true;
    } else {
      std::fprintf(stderr, "unexpected own line %zu: %.*s\n", i + 1, static_cast<int>(line.size()),
                   line.data());
      FUZZ_CHECK(false);
    }
  }
  result.balanced = main_ended;
  return result;
}

bool IsKnownStopCode(int code) {
  switch (code) {
    case kExitSussText:
    case kExitReadError:
    case kExitBadDefine:
    case kExitUnknownDirective:
    case kExitNoMemory:
    case kExitCheckFailed:
    case kExitIncludeNesting:
    case kExitCannotOpen:
    case kExitUserError:
    case kExitSectionError:
      return true;
    default:
      return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  // Includes may name any file; keep them away from files without end and
  // devices.
  for (std::string_view unsafe : {"/proc", "/sys", "/dev"}) {
    if (input.find(unsafe) != std::string_view::npos) return 0;
  }
  const uint8_t option_bits = data[0];

  std::string_view parts[3];
  std::string_view rest = input;
  for (int i = 0; i < 3; ++i) {
    size_t cut = i < 2 ? rest.find(kSeparator) : std::string_view::npos;
    parts[i] = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
  }

  const Workspace& work = GetWorkspace();
  WriteFile(work.main_path, parts[0]);
  WriteFile(work.a_path, parts[1]);
  WriteFile(work.b_path, parts[2]);
  unlink(work.out_path.c_str());

  std::vector<std::string> args = {work.main_path, work.out_path};
  const char* options[] = {"$LeaveComments", "$LeaveIndents", "$LeaveBlankLines",
                           "$WarningOnSussText"};
  for (int bit = 0; bit < 4; ++bit) {
    if (option_bits & (1 << bit)) {
      args.push_back(options[bit]);
      // Options are matched in any letter case.
      if (option_bits & 0x20) args.back() = UpperCase(args.back());
    }
  }

  RunOptions model_options;
  model_options.RemoveComments = !(option_bits & 1);
  model_options.RemoveIndents = !(option_bits & 2);
  model_options.RemoveBlankLines = !(option_bits & 4);
  model_options.DieOnSussText = !(option_bits & 8);
  const std::map<std::string, SourceModel> models = {
      {UpperCase(work.main_path), ModelSource(parts[0], model_options, true)},
      {UpperCase(work.a_path), ModelSource(parts[1], model_options, false)},
      {UpperCase(work.b_path), ModelSource(parts[2], model_options, false)},
  };

  RunEnvironment env;
  env.marloven = work.include_dir + ":" + work.root;
  env.source_date_epoch = "1000000000";

  StringConsole console;
  // The interpreter check forks a child, which costs twenty times a run
  // without it; run it on one input in sixteen (the high half of the first
  // byte is 1) to keep the others quick.
  const bool skip_syntax_check = (option_bits & 0xF0) != 0x10;
  AcceptingChecker accepting_checker;
  RunSystem system;
  if (skip_syntax_check) system.checker = &accepting_checker;
  RunState run(console, system, kMaxLine);
  const int code = RunMarloven(run, args, env);

  const std::string_view files[3] = {parts[0], parts[1], parts[2]};
  RunModel model(work, files, model_options, run.source.texts);
  const int expected = model.Play();
  if (std::getenv("MARLOVEN_FUZZ_VERBOSE") != nullptr) {
    // For looking at single inputs: what the run said.
    std::fprintf(stderr, "exit %d (models: %d)\n--- out:\n%s--- err:\n%s---\n", code, expected,
                 console.out().c_str(), console.err().c_str());
  }
  // No temporary file of the output is ever left.
  for (const std::string& folder : {work.root, work.include_dir}) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      FUZZ_CHECK(entry.path().filename().string().rfind(".out.cmd.", 0) != 0);
    }
  }
  if (access(work.out_path.c_str(), F_OK) != 0) {
    // Only a run that was asked to read the output leaves none.
    FUZZ_CHECK(code == kExitCannotOpen);
    FUZZ_CHECK(run.source.output.named_as_source);
    FUZZ_CHECK(expected < 0 || model.output_removed());
    FUZZ_CHECK(!console.err().empty());
    return 0;
  }
  FUZZ_CHECK(!run.source.output.named_as_source);
  const std::string output = ReadFile(work.out_path);
  const CheckedOutput checked = CheckOutput(output, run, models);
  if (expected >= 0) {
    // The run must match the model in every byte written and every count.
    const bool rejected =
        expected == kExitOk && code == kExitCheckFailed && !skip_syntax_check;
    if (code != expected && !rejected) {
      std::fprintf(stderr, "exit %d where the model gives %d\n", code, expected);
      FUZZ_CHECK(false);
    }
    FUZZ_CHECK(!model.output_removed());
    FUZZ_CHECK(output == model.output());
    FUZZ_CHECK(run.source.TotalLinesRead == model.total_lines());
    size_t index = 0;
    for (const DefineEntry* entry = run.source.define_list.head(); entry != nullptr;
         entry = entry->Next, ++index) {
      FUZZ_CHECK(index < model.definitions().size());
      const RunModel::Definition& definition = model.definitions()[index];
      FUZZ_CHECK(entry->name() == definition.name);
      FUZZ_CHECK(entry->value() == definition.value);
      FUZZ_CHECK(entry->Active == definition.active);
      FUZZ_CHECK(entry->Hits == definition.hits);
    }
    FUZZ_CHECK(index == model.definitions().size());
  }

  if (code == kExitOk || code == kExitCheckFailed) {
    // The output was finished: what it says must add up.
    FUZZ_CHECK(checked.balanced);
    FUZZ_CHECK(run.source.line_map.lines() == checked.lines);
    FUZZ_CHECK(run.source.TotalLinesRead == checked.lines_read);
    FUZZ_CHECK(run.source.include_chain.empty());
    const std::string summary = " lines processed.\n\n";
    const std::string total = GroupThousands(std::to_string(run.source.TotalLinesRead));
    FUZZ_CHECK(EndsWith(console.out(), "\n" + total + summary) ||
               EndsWith(console.out(), " made in the " + total + summary));
  }
  if (code == kExitOk) {
    // Only warnings: each a line and the excerpt of the line it is about.
    std::string_view err = console.err();
    for (size_t lf; !err.empty(); err.remove_prefix(lf + 1)) {
      lf = err.find('\n');
      FUZZ_CHECK(lf != std::string_view::npos);
      std::string_view line = err.substr(0, lf);
      // An #warning line names its file and line: "WARNING: FILE(LINE): TEXT".
      FUZZ_CHECK(StartsWith(line, "WARNING: '") || StartsWith(line, "         '") ||
                 (StartsWith(line, "WARNING: ") && line.find("): ") != std::string_view::npos));
    }
  } else {
    FUZZ_CHECK(IsKnownStopCode(code));
    FUZZ_CHECK(!console.err().empty());
    FUZZ_CHECK(!checked.balanced || code == kExitCheckFailed);
  }
  return 0;
}
