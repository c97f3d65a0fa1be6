// SPDX-License-Identifier: MIT
// The dependency rule's text, and how the file holding it is written.
#include "driver/depfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "driver/run_state.h"
#include "platform/replacing_file.h"
#include "platform/console.h"
#include "platform/exit_codes.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/string_console.h"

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
  // It gets the permissions of the file it replaces, and where none stood,
  // those of any newly created file, never those of a private temporary
  // file.
  WriteFile("plain", "");
  EXPECT_EQ(fs::status("out.d").permissions(), fs::status("plain").permissions());
  fs::permissions("out.d", static_cast<fs::perms>(0604));
  ASSERT_TRUE(WriteFileAtomically("out.d", "newer: rule\n", &error)) << error;
  EXPECT_EQ(static_cast<int>(fs::status("out.d").permissions()), 0604);
  fs::remove("out.d");
  ASSERT_TRUE(WriteFileAtomically("out.d", "new: rule\n", &error)) << error;
  EXPECT_EQ(fs::status("out.d").permissions(), fs::status("plain").permissions());
}

TEST_F(DepfileWriteTest, NameOfTheLongestLengthAFolderTakes) {
  // The temporary file's name adds to the base name; it may not make a
  // name the folder would take too long to make.
  for (size_t length : {size_t{200}, size_t{240}, size_t{255}}) {
    const std::string name(length, 'd');
    for (bool older : {false, true}) {
      if (older) WriteFile(name, "old\n");
      std::string error;
      EXPECT_TRUE(WriteFileAtomically(name, "new: rule\n", &error)) << length << ": " << error;
      EXPECT_EQ(ReadFile(name), "new: rule\n") << length;
      EXPECT_EQ(Names("."), std::vector<std::string>{name}) << length;
    }
    fs::remove(name);
  }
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

// make reads a backslash at the end of a name as joining it to what
// follows: such a rule would name other files, or stop make.
TEST_F(DepfileWriteTest, NameThatMakeCannotReadBackIsRefused) {
  WriteFile("main.rxs", "say 1\n");
  WriteFile("out.d", "old: rule\n");
  struct Case {
    const char* output;
    std::vector<std::string> sources;
    const char* value;
    const char* err;  // empty: written
  };
  const Case cases[] = {
      {"out.cmd", {"main.rxs", "lib\\"}, "out.d",
       "ERROR: The dependency file cannot name \"lib\\\": it ends in a backslash\a\a\n\n"},
      {"out\\", {"main.rxs"}, "out.d",
       "ERROR: The dependency file cannot name \"out\\\": it ends in a backslash\a\a\n\n"},
      {"o\nut", {"main.rxs"}, "out.d",
       "ERROR: The dependency file cannot name \"o\nut\": it holds a line feed\a\a\n\n"},
      // A target given with the file is written as it is.
      {"out\\", {"main.rxs"}, "out.d OUT", ""},
  };
  for (const Case& c : cases) {
    StringConsole console;
    RunState run(console);
    run.output_open_path = c.output;
    run.opened_files = c.sources;
    const bool written = *c.err == '\0';
    EXPECT_EQ(WriteDependencyFile(run, c.value), written ? kExitOk : kExitCannotOpen) << c.err;
    EXPECT_EQ(console.err(), c.err);
    EXPECT_EQ(ReadFile("out.d"), written ? "OUT: main.rxs\n" : "old: rule\n") << c.err;
    EXPECT_EQ(Names("."), (std::vector<std::string>{"main.rxs", "out.d"}));
  }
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

// A dependency file named through symbolic links: the file at the end of
// the chain gets the rule (created when missing), and every link stays.
struct LinkCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> links;  // link, what it names
  const char* reached;                                      // the file written
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

const LinkCase kLinkCases[] = {
    {"ToAFile", {{"out.d", "real.d"}}, "real.d"},
    {"IntoAnotherFolder", {{"out.d", "sub/real.d"}}, "sub/real.d"},
    {"RelativeToTheLinksFolder", {{"out.d", "sub/hop.d"}, {"sub/hop.d", "../real.d"}}, "real.d"},
    {"Chain", {{"out.d", "a.d"}, {"a.d", "b.d"}, {"b.d", "sub/real.d"}}, "sub/real.d"},
    {"Absolute", {{"out.d", "@/sub/real.d"}}, "sub/real.d"},
    {"Dangling", {{"out.d", "sub/new.d"}}, "sub/new.d"},
};

class DepfileLinkTest : public DepfileWriteTest, public testing::WithParamInterface<LinkCase> {};

TEST_P(DepfileLinkTest, ReplacesTheFileTheLinkNamesAndKeepsTheLink) {
  fs::create_directory("sub");
  WriteFile("real.d", "old: rule\n");
  WriteFile("sub/real.d", "old: rule\n");
  std::vector<std::pair<std::string, std::string>> links;
  for (auto [link, to] : GetParam().links) {
    if (to[0] == '@') to = dir_.path().string() + to.substr(1);
    fs::create_symlink(to, link);
    links.emplace_back(link, to);
  }
  std::vector<std::string> top = Names("."), sub = Names("sub");
  if (!fs::exists(GetParam().reached)) {
    (std::string(GetParam().reached).rfind("sub/", 0) == 0 ? sub : top)
        .push_back(fs::path(GetParam().reached).filename().string());
    std::sort(top.begin(), top.end());
    std::sort(sub.begin(), sub.end());
  }

  std::string error;
  ASSERT_TRUE(WriteFileAtomically("out.d", "new: rule\n", &error)) << error;
  EXPECT_EQ(ReadFile(GetParam().reached), "new: rule\n");
  EXPECT_FALSE(fs::is_symlink(GetParam().reached));
  for (const auto& [link, to] : links) {
    EXPECT_TRUE(fs::is_symlink(link)) << link;
    EXPECT_EQ(fs::read_symlink(link).string(), to) << link;
  }
  // The temporary file was made beside the file reached, and is gone.
  EXPECT_EQ(Names("."), top);
  EXPECT_EQ(Names("sub"), sub);
}

INSTANTIATE_TEST_SUITE_P(Links, DepfileLinkTest, testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DepfileWriteTest, LinkLoopIsAnError) {
  fs::create_symlink("b.d", "a.d");
  fs::create_symlink("a.d", "b.d");
  std::string error;
  EXPECT_FALSE(WriteFileAtomically("a.d", "rule\n", &error));
  EXPECT_EQ(error, "Too many levels of symbolic links");
  EXPECT_EQ(Names("."), (std::vector<std::string>{"a.d", "b.d"}));
}

// The numbers of a device node, and that `name` is still that node.
bool IsCharacterDevice(const char* name, dev_t device) {
  struct stat st;
  return lstat(name, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == device;
}

TEST_F(DepfileWriteTest, DeviceIsWrittenThroughNeverReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
  // Private nodes of the null device (takes every write) and the full
  // device (fails every write), and a link to the first.
  const dev_t null_device = makedev(1, 3), full_device = makedev(1, 7);
  ASSERT_EQ(mknod("null.d", S_IFCHR | 0600, null_device), 0);
  ASSERT_EQ(mknod("full.d", S_IFCHR | 0600, full_device), 0);
  fs::create_symlink("null.d", "link.d");

  std::string error;
  EXPECT_TRUE(WriteFileAtomically("null.d", "rule\n", &error)) << error;
  EXPECT_TRUE(WriteFileAtomically("link.d", "rule\n", &error)) << error;
  EXPECT_FALSE(WriteFileAtomically("full.d", "rule\n", &error));
  EXPECT_EQ(error, "No space left on device");

  EXPECT_TRUE(IsCharacterDevice("null.d", null_device));
  EXPECT_TRUE(IsCharacterDevice("full.d", full_device));
  EXPECT_TRUE(fs::is_symlink("link.d"));
  EXPECT_EQ(Names("."), (std::vector<std::string>{"full.d", "link.d", "null.d"}));
}

TEST_F(DepfileWriteTest, FifoGetsTheRuleWhenReadAndFailsAtOnceWhenNot) {
  ASSERT_EQ(mkfifo("fifo.d", 0600), 0);
  alarm(20);  // a wait for a reader ends the test program

  StringConsole console;
  RunState run(console);
  run.output_open_path = "out.cmd";
  run.opened_files = {"main.rxs"};
  EXPECT_EQ(WriteDependencyFile(run, "fifo.d"), kExitCannotOpen);
  EXPECT_EQ(console.err(), "ERROR: Cannot write the dependency file \"fifo.d\" (no process reads "
                           "this FIFO)\a\a\n\n");

  int reader = open("fifo.d", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(WriteDependencyFile(run, "fifo.d"), kExitOk);
  char buffer[100];
  ssize_t n = read(reader, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0), "out.cmd: main.rxs\n");
  close(reader);
  alarm(0);

  struct stat st;
  EXPECT_TRUE(lstat("fifo.d", &st) == 0 && S_ISFIFO(st.st_mode));
  EXPECT_EQ(Names("."), (std::vector<std::string>{"fifo.d"}));
}

TEST_F(DepfileWriteTest, PipeNamedThroughProcIsWrittenThrough) {
  // As DEPENDENCIES_OUTPUT=/dev/stdout names standard output: the links
  // of /proc name no file, so only the kernel can follow them.
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  const std::string name = "/proc/self/fd/" + std::to_string(ends[1]);
  fs::create_symlink(name, "stdout.d");
  std::string error;
  EXPECT_TRUE(WriteFileAtomically(name, "one\n", &error)) << error;
  EXPECT_TRUE(WriteFileAtomically("stdout.d", "two\n", &error)) << error;
  close(ends[1]);
  char buffer[100];
  ssize_t n = read(ends[0], buffer, sizeof buffer);
  close(ends[0]);
  EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0), "one\ntwo\n");
  EXPECT_EQ(Names("."), (std::vector<std::string>{"stdout.d"}));
}

}  // namespace
}  // namespace marloven
