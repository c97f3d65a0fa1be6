// SPDX-License-Identifier: MIT
// The dependency rule's text, and how the file holding it is written.
#include "driver/depfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/console.h"
#include "platform/exit_codes.h"
#include "source/run_state.h"
#include "tests/support/scratch_dir.h"

namespace marloven {
namespace {

namespace fs = std::filesystem;

// The expected texts are what `gcc -MD -MP -MQ TARGET` writes for files of
// the same names.
TEST(DepfileTest, FormatsRulesAsGccDoes) {
  const std::string a63(63, 'a');  // with ".h", 65 columns
  const std::string b64(64, 'b');
  const struct {
    const char* what;
    std::string target;
    std::vector<std::string> prerequisites;
    std::string rule;
  } cases[] = {
      {"the main file alone has no empty rule", "out.cmd", {"main.rxs"}, "out.cmd: main.rxs\n"},
      {"each included file gets an empty rule, in order",
       "out.cmd",
       {"src/main.rxs", "lib/b.rxs", "inc/a.rxs"},
       "out.cmd: src/main.rxs lib/b.rxs inc/a.rxs\nlib/b.rxs:\ninc/a.rxs:\n"},
      {"blank, tab, dollar and hash are quoted; other backslashes stay",
       "T",
       {"m.c", "a b$c#d.h", "tab\there.h", "back\\slash.h", "col:on.h", "pct%.h"},
       "T: m.c a\\ b$$c\\#d.h tab\\\there.h back\\slash.h col:on.h pct%.h\n"
       "a\\ b$$c\\#d.h:\ntab\\\there.h:\nback\\slash.h:\ncol:on.h:\npct%.h:\n"},
      {"backslashes just before a blank are doubled, not those before # or $",
       "T",
       {"m.c", "t\\ x.h", "x\\\\ y.h", "x\\#y.h", "x\\$y.h", " lead.h"},
       "T: m.c t\\\\\\ x.h x\\\\\\\\\\ y.h x\\\\#y.h x\\$$y.h \\ lead.h\n"
       "t\\\\\\ x.h:\nx\\\\\\\\\\ y.h:\nx\\\\#y.h:\nx\\$$y.h:\n\\ lead.h:\n"},
      {"a name reaching column 72 stays on the line", "T", {"m3.c", a63 + ".h"},
       "T: m3.c " + a63 + ".h\n" + a63 + ".h:\n"},
      {"a name passing column 72 goes to a continued line", "T", {"m4.c", b64 + ".h"},
       "T: m4.c \\\n " + b64 + ".h\n" + b64 + ".h:\n"},
      {"a target past the width puts every name on continued lines",
       "a-very-long-target-name-that-goes-past-the-limit-of-the-line-all-by-itself-x",
       {"m3.c", a63 + ".h"},
       "a-very-long-target-name-that-goes-past-the-limit-of-the-line-all-by-itself-x: \\\n"
       " m3.c " + a63 + ".h\n" + a63 + ".h:\n"},
      {"a given target is written as it is", "out.cmd $(DEPS) a b", {"m.rxs"},
       "out.cmd $(DEPS) a b: m.rxs\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatDependencyRule(c.target, c.prerequisites), c.rule) << c.what;
  }
}

TEST(DepfileTest, QuotesTheOutputNameLikeAPrerequisite) {
  EXPECT_EQ(QuoteForMake("o b$j #1.cmd"), "o\\ b$$j\\ \\#1.cmd");
  EXPECT_EQ(QuoteForMake(""), "");
}

TEST(DepfileTest, SplitsFileAndTargetAtTheFirstBlank) {
  const struct {
    const char* value;
    const char* file;
    const char* target;
  } cases[] = {
      {"out.d", "out.d", ""},
      {"out.d out.cmd", "out.d", "out.cmd"},
      {"deps/out.d  two words ", "deps/out.d", " two words "},
      {"out.d ", "out.d", ""},
      {"out.d\tx", "out.d\tx", ""},  // only a blank separates, as for gcc
  };
  for (const auto& c : cases) {
    DependencyOutput output = ParseDependencyOutput(c.value);
    EXPECT_EQ(output.file, c.file) << c.value;
    EXPECT_EQ(output.target, c.target) << c.value;
  }
}

class DepfileWriteTest : public testing::Test {
 protected:
  // The names in `directory`, sorted, so that a stray temporary file shows.
  static std::vector<std::string> Names(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  ScratchDir dir_{"marloven_depfile"};
};

TEST_F(DepfileWriteTest, ReplacesAnOlderFileWholeAndLeavesNoTemporaryFile) {
  WriteFile("out.d", std::string(500, '#') + "\n");
  fs::create_hard_link("out.d", "link.d");
  std::string error;
  ASSERT_TRUE(WriteFileAtomically("out.d", "new: rule\n", &error)) << error;
  EXPECT_EQ(ReadFile("out.d"), "new: rule\n");
  // A new file took the name; the old one is still whole under its link.
  EXPECT_EQ(ReadFile("link.d"), std::string(500, '#') + "\n");
  EXPECT_EQ(Names("."), (std::vector<std::string>{"link.d", "out.d"}));
  // It gets the permissions of any newly created file, not those of a
  // private temporary file.
  WriteFile("plain", "");
  EXPECT_EQ(fs::status("out.d").permissions(), fs::status("plain").permissions());
}

TEST_F(DepfileWriteTest, FailureLeavesTheOldFileAndNoTemporaryFile) {
  // A directory cannot be replaced by a file: the rename fails after the
  // temporary file was written.
  fs::create_directories("taken.d/inner");
  std::string error;
  EXPECT_FALSE(WriteFileAtomically("taken.d", "rule\n", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Names("."), (std::vector<std::string>{"taken.d"}));
  EXPECT_EQ(Names("taken.d"), (std::vector<std::string>{"inner"}));

  error.clear();
  EXPECT_FALSE(WriteFileAtomically("missing/out.d", "rule\n", &error));
  EXPECT_EQ(error, "No such file or directory");
  error.clear();
  EXPECT_FALSE(WriteFileAtomically("", "rule\n", &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(DepfileWriteTest, RunWritesTheRuleOrReportsWhyNot) {
  WriteFile("main.rxs", "say 1\n");
  WriteFile("lib.rxs", "say 2\n");
  StringConsole console;
  RunState run(console);
  run.output_open_path = "my out.cmd";
  run.opened_files = {"main.rxs", "lib.rxs"};

  EXPECT_EQ(WriteDependencyFile(run, ""), kExitOk);
  EXPECT_EQ(Names("."), (std::vector<std::string>{"lib.rxs", "main.rxs"}));

  EXPECT_EQ(WriteDependencyFile(run, "out.d"), kExitOk);
  EXPECT_EQ(ReadFile("out.d"), "my\\ out.cmd: main.rxs lib.rxs\nlib.rxs:\n");
  EXPECT_EQ(WriteDependencyFile(run, "out.d $(OUT)"), kExitOk);
  EXPECT_EQ(ReadFile("out.d"), "$(OUT): main.rxs lib.rxs\nlib.rxs:\n");
  EXPECT_EQ(console.err(), "");

  // A source file is never overwritten.
  EXPECT_EQ(WriteDependencyFile(run, "lib.rxs"), kExitCannotOpen);
  EXPECT_EQ(ReadFile("lib.rxs"), "say 2\n");
  EXPECT_EQ(console.err(),
            "ERROR: The dependency file \"lib.rxs\" is the output file or a source file\a\a\n\n");

  StringConsole console2;
  RunState run2(console2);
  run2.output_open_path = "out.cmd";
  run2.opened_files = {"main.rxs"};
  EXPECT_EQ(WriteDependencyFile(run2, "nowhere/out.d"), kExitCannotOpen);
  EXPECT_EQ(console2.err(),
            "ERROR: Cannot write the dependency file \"nowhere/out.d\" (No such file or "
            "directory)\a\a\n\n");
}

}  // namespace
}  // namespace marloven
