// SPDX-License-Identifier: MIT
// Randomized comparison of conditional sections with the plain tool: each
// round writes random sources with nested #if… sections (conditions on
// definitions made in the sources and on the command line, includes reached
// only in some branches, skipped sections full of lines that would stop a
// run), and the same sources with every skipped line and every conditional
// line turned into a ";" remark, which the tool drops. Both runs must give
// the same exit code, console text, output, line map and dependency file.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "driver/run.h"
#include "driver/run_state.h"
#include "platform/console.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/stand_in_checkers.h"
#include "tests/support/string_console.h"

namespace marloven {
namespace {

// One source line, and whether the plain source keeps it.
struct Line {
  std::string text;
  bool kept;
};

// Writes random sources while it plays them: it knows at each line whether
// the line is read and what is defined, so it can choose each branch's
// condition and know its value.
class SourceGenerator {
 public:
  explicit SourceGenerator(uint32_t seed) : random_(seed) {}

  /// Definitions given on the command line, made before the main file.
  std::vector<std::string> CommandLine() {
    std::vector<std::string> args;
    for (int i = 0; i < 4; ++i) {
      if (Chance(3)) continue;
      const std::string name = "D" + std::to_string(i);
      if (Chance(3)) {
        args.push_back("-D" + name);
        defined_[name] = 1;
      } else {
        const int64_t value = Between(-5, 9);
        args.push_back("-D" + name + "=" + std::to_string(value));
        defined_[name] = value;
      }
    }
    return args;
  }

  /// Generates the file `name` as read from here on, and the files it
  /// includes.
  void File(const std::string& name, int depth) {
    std::vector<Line>& lines = files_[name];
    Body(lines, true, 0, depth);
  }

  const std::map<std::string, std::vector<Line>>& files() const { return files_; }

 private:
  bool Chance(int one_in) { return std::uniform_int_distribution<int>(1, one_in)(random_) == 1; }
  int64_t Between(int64_t low, int64_t high) {
    return std::uniform_int_distribution<int64_t>(low, high)(random_);
  }
  template <size_t N>
  const char* Pick(const char* const (&choices)[N]) {
    return choices[Between(0, N - 1)];
  }

  // A directive name in a random letter case.
  std::string Directive(std::string name) {
    for (char& c : name) {
      if (c != '#' && Chance(4)) c = static_cast<char>(c - 'a' + 'A');
    }
    return name;
  }

  // An expression, its value and the level of its outermost operator
  // (C's precedence, higher binds tighter; 9 for an operand).
  struct Expression {
    std::string text;
    int64_t value;
    int level;
  };

  Expression Operand() {
    switch (Between(0, 4)) {
      case 0:
      case 1:
        return {std::to_string(Between(0, 20)), 0, 9};
      case 2: {
        const std::string name = "D" + std::to_string(Between(0, 4));
        const auto found = defined_.find(name);
        return {name, found == defined_.end() ? 0 : found->second, 9};
      }
      default: {
        const std::string name = "D" + std::to_string(Between(0, 4));
        const bool is = defined_.count(name) != 0;
        return {Chance(2) ? "defined " + name : "defined(" + name + ")", is, 9};
      }
    }
  }

  static std::string Wrap(const Expression& e, bool needed) {
    return needed ? "(" + e.text + ")" : e.text;
  }

  Expression Make(int depth) {
    if (depth == 0 || Chance(3)) {
      Expression e = Operand();
      e.value = e.text[0] >= '0' && e.text[0] <= '9' ? std::stoll(e.text) : e.value;
      if (Chance(5)) {
        const char* op = Pick({"!", "-", "+"});
        const int64_t v = op[0] == '!' ? e.value == 0 : op[0] == '-' ? -e.value : e.value;
        return {std::string(op) + " " + e.text, v, 8};
      }
      return e;
    }
    struct BinaryOp {
      const char* text;
      int level;
    };
    static constexpr BinaryOp kOps[] = {
        {"||", 1}, {"&&", 2}, {"==", 3}, {"!=", 3}, {"<", 4}, {"<=", 4}, {">", 4},
        {">=", 4}, {"+", 5},  {"-", 5},  {"*", 6},  {"/", 6}, {"%", 6},
    };
    const BinaryOp op = kOps[Between(0, 12)];
    const std::string name = op.text;
    Expression left = Make(depth - 1);
    Expression right;
    if (name == "/" || name == "%") {
      right = {std::to_string(Between(1, 5)), 0, 9};
      right.value = std::stoll(right.text);
    } else if ((name == "&&" && left.value == 0) || (name == "||" && left.value != 0)) {
      // Short-circuit: what is not evaluated may not even have a value.
      right = Chance(2) ? Expression{"1 / 0", 0, 6} : Make(depth - 1);
    } else {
      right = Make(depth - 1);
    }
    const int64_t l = left.value, r = right.value;
    int64_t v = 0;
    if (name == "||") v = l != 0 || r != 0;
    if (name == "&&") v = l != 0 && r != 0;
    if (name == "==") v = l == r;
    if (name == "!=") v = l != r;
    if (name == "<") v = l < r;
    if (name == "<=") v = l <= r;
    if (name == ">") v = l > r;
    if (name == ">=") v = l >= r;
    if (name == "+") v = l + r;
    if (name == "-") v = l - r;
    if (name == "*") v = l * r;
    if (name == "/") v = l / r;
    if (name == "%") v = l % r;
    // Parentheses only where precedence needs them, and now and then more.
    const std::string text = Wrap(left, left.level < op.level || Chance(6)) + " " + name + " " +
                             Wrap(right, right.level <= op.level || Chance(6));
    return {text, v, op.level};
  }

  // A condition line for `directive` ("#if", "#ifdef", "#elifndef"…):
  // its text and, when `decides`, whether it holds. A condition that
  // decides nothing is never evaluated, so it may be anything.
  std::string Condition(const std::string& directive, bool decides, bool* holds) {
    const bool by_name = directive.find("def") != std::string::npos;
    if (!decides && Chance(2)) {
      static constexpr const char* kNeverRead[] = {"1 / 0", "((", "", "no such ) thing"};
      const std::string rest = by_name && Chance(2) ? "" : std::string(" ") + Pick(kNeverRead);
      return Directive(directive) + rest;
    }
    if (by_name) {
      const std::string name = "D" + std::to_string(Between(0, 4));
      const bool negated = directive.find("ndef") != std::string::npos;
      *holds = (defined_.count(name) != 0) != negated;
      return Directive(directive) + " " + name + (Chance(4) ? " what follows is ignored" : "");
    }
    const Expression e = Make(3);
    *holds = e.value != 0;
    return Directive(directive) + " " + e.text;
  }

  void Section(std::vector<Line>& lines, bool read, int nesting, int depth) {
    static constexpr const char* kOpeners[] = {"#if", "#ifdef", "#ifndef"};
    static constexpr const char* kNext[] = {"#elif", "#elifdef", "#elifndef"};
    bool taken = false;
    bool holds = false;
    lines.push_back({Condition(Pick(kOpeners), read, &holds), false});
    bool branch = read && holds;
    taken = branch;
    Body(lines, branch, nesting + 1, depth);
    for (int elifs = static_cast<int>(Between(0, 2)); elifs > 0; --elifs) {
      const bool decides = read && !taken;
      holds = false;
      lines.push_back({Condition(Pick(kNext), decides, &holds), false});
      branch = decides && holds;
      taken = taken || branch;
      Body(lines, branch, nesting + 1, depth);
    }
    if (Chance(2)) {
      lines.push_back({Directive("#else") + (Chance(4) ? " ;; a remark" : ""), false});
      Body(lines, read && !taken, nesting + 1, depth);
    }
    lines.push_back({Directive("#endif") + (Chance(4) ? " /* the end */" : ""), false});
  }

  // Lines up to the end of a branch (or of the file at nesting 0), read
  // when `read`.
  void Body(std::vector<Line>& lines, bool read, int nesting, int depth) {
    const int count = static_cast<int>(Between(0, nesting == 0 ? 12 : 5));
    for (int i = 0; i < count; ++i) {
      if (nesting < 4 && Chance(4)) {
        Section(lines, read, nesting, depth);
        continue;
      }
      const std::string name = "D" + std::to_string(Between(0, 4));
      switch (Between(0, 9)) {
        case 0:
          lines.push_back({"#define " + name + " " + std::to_string(Between(-3, 12)), read});
          if (read) defined_[name] = std::stoll(lines.back().text.substr(9 + name.size()));
          break;
        case 1:
          lines.push_back({Directive("#undef") + " " + name, read});
          if (read) defined_.erase(name);
          break;
        case 2:
          if (read && depth < 2) {
            const std::string file = "part" + std::to_string(next_file_++) + ".rxs";
            lines.push_back({"#include " + file, true});
            File(file, depth + 1);
          } else if (!read) {
            // Never opened: a section that is skipped does not look for it.
            lines.push_back({"#include missing" + std::to_string(Between(0, 9)) + ".rxs", read});
          }
          break;
        case 3:
          if (read) {
            lines.push_back({"#warning line " + std::to_string(lines.size() + 1), true});
          } else {
            static constexpr const char* kWouldStop[] = {
                "#error never shown", "#pragma unknown", "x = a && b", "#define", "#", "#!x"};
            lines.push_back({Pick(kWouldStop), false});
          }
          break;
        case 4:
          lines.push_back({Chance(2) ? "  #=#+1" : "#.i = {__LINE__}", read});
          break;
        default:
          lines.push_back({"say 'line " + std::to_string(lines.size() + 1) + "' " + name +
                               (Chance(4) ? " /* note */" : ""),
                           read});
          break;
      }
    }
    // Now and then a read section ends the run on purpose.
    if (read && nesting > 0 && Chance(150)) lines.push_back({"#error stopped here", true});
  }

  std::mt19937 random_;
  std::map<std::string, int64_t> defined_;
  std::map<std::string, std::vector<Line>> files_;
  int next_file_ = 0;
};

struct Result {
  int code;
  std::string out, err, output, map, deps;
};

Result RunOn(const std::vector<std::string>& args) {
  RunEnvironment env;
  env.source_date_epoch = "1000000000";
  env.line_map = "out.map";
  env.dependencies_output = "out.d";
  StringConsole console;
  AcceptingChecker checker;
  RunSystem system;
  system.checker = &checker;
  RunState run(console, system);
  Result result;
  result.code = RunMarloven(run, args, env);
  result.out = console.out();
  result.err = console.err();
  result.output = ReadFile("out.cmd");
  result.map = ReadFile("out.map");
  result.deps = ReadFile("out.d");
  for (const char* name : {"out.cmd", "out.map", "out.d"}) std::remove(name);
  return result;
}

TEST(ConditionalSectionsTest, RandomSourcesBuildAsTheirReadLinesAlone) {
  ScratchDir dir("marloven_conditional");
  int stopped = 0;
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    SourceGenerator generator(seed);
    std::vector<std::string> args = generator.CommandLine();
    args.insert(args.begin() + static_cast<long>(args.size() / 2), "main.rxs");
    args.push_back("out.cmd");
    generator.File("main.rxs", 0);
    Result with_sections;
    for (bool plain : {false, true}) {
      for (const auto& [name, lines] : generator.files()) {
        std::string text;
        for (const Line& line : lines) text += (plain && !line.kept ? ";" : line.text) + "\n";
        WriteFile(name, text);
      }
      const Result result = RunOn(args);
      if (!plain) {
        with_sections = result;
        continue;
      }
      SCOPED_TRACE("seed " + std::to_string(seed));
      EXPECT_EQ(with_sections.code, result.code);
      EXPECT_EQ(with_sections.out, result.out);
      EXPECT_EQ(with_sections.err, result.err);
      EXPECT_EQ(with_sections.output, result.output);
      EXPECT_EQ(with_sections.map, result.map);
      EXPECT_EQ(with_sections.deps, result.deps);
      if (result.code != 0) ++stopped;
      ASSERT_FALSE(testing::Test::HasFailure()) << "main.rxs:\n" << ReadFile("main.rxs");
    }
    for (const auto& entry : generator.files()) std::remove(entry.first.c_str());
  }
  // Most rounds run to the end; a few stop at an #error.
  EXPECT_LT(stopped, 40);
}

}  // namespace
}  // namespace marloven
