// SPDX-License-Identifier: MIT
// Whole runs in-process, with faults injected where a real system rarely
// fails on demand.
#include "driver/run.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>
#include <optional>
#include <filesystem>
#include <string>

#include "defines/version.h"
#include "driver/run_state.h"
#include "platform/console.h"
#include "platform/exit_codes.h"
#include "syntax_check/rexx_check.h"
#include "platform/terminal.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/stand_in_checkers.h"
#include "tests/support/string_console.h"

namespace marloven {
namespace {

class RunTest : public testing::Test {
 protected:
  // A fixed build time makes every stamp predictable: this value is the Sun Sep 09 2001 01:46:40AM
  // that kHeader and the START FILE lines expect.
  RunTest() { env_.source_date_epoch = "1000000000"; }
  // Takes the overload without a terminal, so no test that goes through here can wait for a key.
  int Run(RunState& run, std::vector<std::string> args) { return RunMarloven(run, args, env_); }

  // The tests open bare names such as main.rxs and expect out.cmd under dir_.path(), so they rely
  // on this directory being the current one while they run.
  ScratchDir dir_{"marloven_run"};
  RunEnvironment env_;
};

const std::string kHeader =
    "/*\r\n * MARLOVEN VERSION: " + std::string(kProgramVersion) +
    "\r\n * BUILT AT        : Sun Sep 09 2001 01:46:40AM\r\n"
    " * SOURCE          : MAIN.RXS\r\n * DESTINATION     : OUT.CMD\r\n */\r\n\r\n";

// A run that stops in ProcessFile still closes its output and hands it to PlaceOutput. As no
// out.cmd stood there before, the part written so far is moved into place: two lines and no END
// FILE line.
TEST_F(RunTest, ReadErrorNamesTheLineThatCouldNotBeRead) {
  WriteFile("main.rxs", "say 1\nsay 2\nsay 3\n");
  StringConsole console;
  FaultyFileSystem files;
  files.FailReadAt("main.rxs", 12);  // the start of line 3
  RunSystem system;
  system.files = &files;
  RunState run(console, system);
  EXPECT_EQ(Run(run, {"main.rxs", "out.cmd"}), kExitReadError);
  EXPECT_EQ(console.err(), "ERROR: Read error on line 3 of \"MAIN.RXS\"\a\a\n\n");
  EXPECT_EQ(ReadFile("out.cmd"), kHeader +
                                 "/* @ START FILE: MAIN.RXS (Sun Sep 09 2001 01:46:40AM) */\r\n"
                                 "say 1\r\nsay 2\r\n");
}

// CloseOutput comes before RunSyntaxCheck in RunSteps, and its error code goes straight to
// PlaceOutput, so the interpreter is not started on a file that may be incomplete.
TEST_F(RunTest, FailedCloseIsAWriteErrorAndSkipsTheCheck) {
  WriteFile("main.rxs", "say 1\n");
  StringConsole console;
  FaultyFileSystem files;
  files.FailCloseOfNewFiles();
  CrashingChecker checker;  // would show if the check ran
  RunSystem system;
  system.files = &files;
  system.checker = &checker;
  RunState run(console, system);
  EXPECT_EQ(Run(run, {"main.rxs", "out.cmd"}), kExitWriteError);
  EXPECT_EQ(console.err(), "ERROR: Write error on file \"OUT.CMD\"\a\a\n\n");
  EXPECT_FALSE(checker.ran());
}

// A crash gives the same exit code as a rejected program. RunSteps and PlaceOutput therefore treat
// it as a rejection, not as a failed run: the line map step still happens and the output may
// replace an older one.
TEST_F(RunTest, InterpreterCrashIsAFailedCheck) {
  WriteFile("main.rxs", "say 1\n");
  StringConsole console;
  CrashingChecker checker;
  RunSystem system;
  system.checker = &checker;
  RunState run(console, system);
  EXPECT_EQ(Run(run, {"main.rxs", "out.cmd"}), kExitCheckFailed);
  EXPECT_EQ(console.err(),
            "ERROR: RexxStart() returned Rc=-1000 loading \"OUT.CMD\"\a\n"
            "The REXX interpreter crashed on signal 11 (Segmentation fault).\n");
}

// An interpreter that runs out of memory names the line it was reading;
// that line is not at fault, so no source line is named, in either form.
TEST_F(RunTest, InterpreterOutOfMemoryIsOutOfMemoryAtNoSourceLine) {
  WriteFile("main.rxs", "say 1\nsay 2\n");
  for (const char* form : {"", "gnu"}) {
    // The first pass leaves an out.cmd behind, since nothing stood at that name. Running out of
    // memory counts as a failed run, so the second pass would find that file, leave it alone and
    // take a different path.
    std::filesystem::remove("out.cmd");
    StringConsole console;
    RefusingChecker checker(-5, "Error 5 running \"/x/out.cmd\", line 9: System resources exhausted\n", 9);
    RunSystem system;
    system.checker = &checker;
    RunState run(console, system);
    env_.diagnostics = form;
    EXPECT_EQ(Run(run, {"main.rxs", "out.cmd"}), kExitNoMemory) << form;
    std::string expected =
        "ERROR: RexxStart() returned Rc=-5 loading \"OUT.CMD\"\a\n"
        "Error 5 running \"/x/out.cmd\", line 9: System resources exhausted\n"
        "ERROR: Out of memory\a\a\n\n";
    // The editor line starts with the tool's name where a file and line would stand, because no
    // source line is blamed.
    if (*form != '\0') expected += "marloven: error: Out of memory\n";
    EXPECT_EQ(console.err(), expected) << form;
  }
}

TEST_F(RunTest, SyntaxErrorIsShownInTheSourceFile) {
  WriteFile("main.rxs", "say 1\n\n#include lib.rxs\nsay 2\n");
  WriteFile("lib.rxs", "; remark\n/* comment */\nsay 'unclosed\n");
  StringConsole console;
  RunState run(console);
  EXPECT_EQ(Run(run, {"main.rxs", "out.cmd"}), kExitCheckFailed);
  const std::string absolute = (dir_.path() / "out.cmd").string();
  EXPECT_EQ(console.err(), "ERROR: RexxStart() returned Rc=-6 loading \"OUT.CMD\"\a\n"
                           "Error 6 running \"" + absolute + "\", line 12: Unmatched \"/*\" or quote\n"
                           "Error 6.2: Unmatched single quote (')\n"
                           "    at LIB.RXS(3)\n");
}

// Sets TZ for the life of the object, then puts the old value back.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    // Copied into a string at once, because the setenv below may invalidate the pointer getenv
    // returned.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    // Makes the C library read the changed TZ; the destructor does the same after putting the old
    // value back.
    tzset();
  }
  ~ScopedTimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      // A TZ that was not set must be removed again: an empty value is a different setting from
      // none.
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

TEST_F(RunTest, SourceDateEpochStampsAreInUtcWhateverTheTimeZone) {
  // 1000000000 is 01:46:40 on 9 September 2001 in UTC, and still 8
  // September ten hours west of it.
  ScopedTimeZone zone("XYZ+10");
  // Puts all four stamps on one line, so one comparison covers each of them. Read in the local
  // zone, the time would be 15:46 on the 8th instead of 01:46 on the 9th.
  WriteFile("main.rxs", "say '{DateDDMMYY} {Time} {TimeVersion} {BuiltAt}'\n");
  StringConsole console;
  AcceptingChecker checker;
  RunSystem system;
  system.checker = &checker;
  RunState run(console, system);
  // Ends the test here if the run failed, as comparing the file would add nothing; the zone is
  // still restored when the function returns.
  ASSERT_EQ(Run(run, {"main.rxs", "out.cmd"}), kExitOk) << console.err();
  EXPECT_EQ(ReadFile("out.cmd"), std::string(kHeader) +
                                 "/* @ START FILE: MAIN.RXS (Sun Sep 09 2001 01:46:40AM) */\r\n"
                                 "say '09/09/101 01:46a 0909101.0146 Sun Sep 09 2001 01:46:40AM'\r\n"
                                 "/* @ END   FILE: MAIN.RXS (processed 1 lines) */\r\n");
}

// Replays what an interpreter printed for a rejected program.
class ReplayingChecker : public SyntaxChecker {
 public:
  ReplayingChecker(long rc, std::string messages) : rc_(rc), messages_(std::move(messages)) {}
  // Only the interpreter's run is replaced. The report is still parsed from the messages by
  // ReadRexxErrorText, so the tests cover the real reading of both interpreters' wording.
  RexxCheckOutcome Check(const RexxCheckRequest& request) override {
    RexxCheckOutcome outcome;
    outcome.rc = rc_;
    outcome.messages = messages_;
    outcome.report = ReadRexxErrorText(messages_, request.program);
    return outcome;
  }

 private:
  long rc_;
  std::string messages_;
};

TEST_F(RunTest, EditorFormPlacesTheRejectionInTheSourceForEitherInterpreter) {
  WriteFile("main.rxs", "say 1\n#include Calc.rxs\n");
  std::filesystem::create_directory("lib");
  WriteFile("lib/Calc.rxs", "x = 1\nsay 'open\n");  // line 2 is output line 13
  env_.include = "lib";
  env_.diagnostics = "gnu";
  struct Case {
    const char* interpreter;
    const char* messages;
    // Compared only as the start of what follows the tool's first message. Entries ending in
    // "Error 14 running" reach into the interpreter's own text, which shows that no "included from
    // here" note stands between.
    const char* editor_line;
  };
  const Case cases[] = {
      {"Regina",
       "Error 6 running \"out.cmd\", line 13: Unmatched \"/*\" or quote\n"
       "Error 6.2: Unmatched single quote (')\n",
       "lib/Calc.rxs:2: error: Error 6: Unmatched \"/*\" or quote\n"},
      {"ooRexx",
       "    13 *-* say 'open\n"
       "Error 6 running out.cmd line 13:  Unmatched \"/*\" or quote.\n"
       "Error 6.2:  Unmatched single quote (').\n",
       "lib/Calc.rxs:2: error: Error 6: Unmatched \"/*\" or quote.\n"},
      // The tool's own lines stand for the places they mark: the header
      // (1-7) and START FILE (8) of main.rxs for its line 1, FILE> (10)
      // and FILE< (15) for the #include line, the START FILE (11) and END
      // FILE (14) of lib/Calc.rxs for its first and last lines, the END
      // FILE of main.rxs (16) for its last line.
      {"Regina, the header", "Error 14 running \"out.cmd\", line 3: Incomplete DO/SELECT/IF\n",
       "main.rxs:1: error: Error 14: Incomplete DO/SELECT/IF\nError 14 running"},
      {"Regina, START FILE", "Error 14 running \"out.cmd\", line 8: Incomplete DO/SELECT/IF\n",
       "main.rxs:1: error: Error 14: Incomplete DO/SELECT/IF\nError 14 running"},
      {"Regina, FILE>", "Error 14 running \"out.cmd\", line 10: Incomplete DO/SELECT/IF\n",
       "main.rxs:2: error: Error 14: Incomplete DO/SELECT/IF\nError 14 running"},
      {"Regina, an include's START FILE",
       "Error 14 running \"out.cmd\", line 11: Incomplete DO/SELECT/IF\n",
       "lib/Calc.rxs:1: error: Error 14: Incomplete DO/SELECT/IF\n"
       "main.rxs:2: note: included from here\n"},
      {"Regina, an include's END FILE",
       "Error 14 running \"out.cmd\", line 14: Incomplete DO/SELECT/IF\n",
       "lib/Calc.rxs:2: error: Error 14: Incomplete DO/SELECT/IF\n"
       "main.rxs:2: note: included from here\n"},
      {"Regina, FILE<", "Error 14 running \"out.cmd\", line 15: Incomplete DO/SELECT/IF\n",
       "main.rxs:2: error: Error 14: Incomplete DO/SELECT/IF\nError 14 running"},
      {"Regina, the main file's END FILE",
       "Error 14 running \"out.cmd\", line 16: Incomplete DO/SELECT/IF\n",
       "main.rxs:2: error: Error 14: Incomplete DO/SELECT/IF\nError 14 running"},
      {"Regina, past the output", "Error 14 running \"out.cmd\", line 17: Incomplete DO/SELECT/IF\n",
       "marloven: error: Error 14: Incomplete DO/SELECT/IF\n"},
      {"no line", "Error 3 running \"out.cmd\": Failure during initialization\n",
       "marloven: error: Error 3: Failure during initialization\n"},
  };
  for (const Case& c : cases) {
    StringConsole console;
    ReplayingChecker checker(-6, c.messages);
    RunSystem system;
    system.checker = &checker;
    RunState run(console, system);
    // The older out.cmd need not be removed between cases: a rejection by the check is not a
    // failed run, so each output replaces the last one.
    EXPECT_EQ(Run(run, {"main.rxs", "out.cmd"}), kExitCheckFailed) << c.interpreter;
    // Right after the tool's own first line, before the interpreter's.
    const std::string first = "ERROR: RexxStart() returned Rc=-6 loading \"OUT.CMD\"\a\n";
    // Must hold before going on, since substr below throws when the text is shorter than this
    // first message.
    ASSERT_TRUE(console.err().starts_with(first)) << console.err();
    EXPECT_EQ(console.err().substr(first.size(), std::string(c.editor_line).size()), c.editor_line)
        << c.interpreter << ": " << console.err();
    EXPECT_NE(console.err().find(c.messages), std::string::npos) << c.interpreter;
  }
}

TEST_F(RunTest, EditorLinesOfDirectiveErrorsSayWhatIsWrongAndTheClassicMessageStays) {
  struct Case {
    std::string line;
    std::string editor_line;
  };
  const Case cases[] = {
      {"#ifdeff X", "main.rxs:2: error: unknown directive \"#ifdeff\"\n"},
      {"# define X 1",
       "main.rxs:2: error: unknown directive \"#\" (the directive's name must follow \"#\" "
       "without a blank)\n"},
      {"  #", "main.rxs:2: error: unknown directive \"#\"\n"},
      {"#" + std::string(100, 'x') + " 1",
       "main.rxs:2: error: unknown directive \"#" + std::string(63, 'x') + "...\"\n"},
      // Not cut inside a character: the 64th byte starts a two-byte one.
      {"#" + std::string(62, 'x') + "\xc3\xa9\xc3\xa9",
       "main.rxs:2: error: unknown directive \"#" + std::string(62, 'x') + "...\"\n"},
      {"#define", "main.rxs:2: error: #define without a name\n"},
      {"#define \"\" v", "main.rxs:2: error: #define with an empty name\n"},
      {"#define \"a\\qb\" v",
       "main.rxs:2: error: #define name with an unknown escape (\\n, \\r, \\t, \\\", \\' and "
       "\\\\ are known)\n"},
      {"#define \"ab v", "main.rxs:2: error: #define name without its closing quote\n"},
      {"#define \"ab\"c v",
       "main.rxs:2: error: #define name with text right after its closing quote\n"},
      {"#define " + std::string(2001, 'n') + " v",
       "main.rxs:2: error: #define name longer than 2000 characters\n"},
  };
  for (const Case& c : cases) {
    WriteFile("main.rxs", "say 1\n" + c.line + "\nsay 2\n");
    std::string classic;
    // The order matters: the plain form runs first and fills `classic`, which the gnu form is then
    // compared with.
    for (const char* form : {"", "gnu"}) {
      env_.diagnostics = form;
      // No older output, which a failed run would say it left alone.
      std::filesystem::remove("out.cmd");
      StringConsole console;
      RunState run(console);
      EXPECT_NE(Run(run, {"main.rxs", "out.cmd"}), 0) << c.line;
      if (*form == '\0') {
        classic = console.err();
      } else {
        // The classic message as it was, then the editor line.
        EXPECT_EQ(console.err(), classic + c.editor_line) << c.line;
      }
    }
  }
}

// A terminal that says whether someone answers and records what was asked
// of it, with the standard output written by then.
class RecordingTerminal : public Terminal {
 public:
  // Keeps a reference to the console, which must therefore outlive the terminal.
  RecordingTerminal(bool answers, const StringConsole& console)
      : answers_(answers), console_(console) {}
  bool CanAnswer() override { return answers_; }
  // Records the call and returns at once. Naming the last line printed by then pins the wait to
  // its place in the screen, not merely to having happened.
  void WaitForEnter() override { events_ += "wait after " + LastLine() + "|"; }
  void Sleep(int milliseconds) override {
    events_ += "sleep " + std::to_string(milliseconds) + " after " + LastLine() + "|";
  }
  const std::string& events() const { return events_; }

 private:
  // Skips newlines at the end, then takes the text after the newline before: for "a\nbc\n\n", end
  // is 3 and start is 1, giving "bc". With a single line rfind finds nothing, and npos + 1 wraps
  // to 0, the start of the text. Empty output gives an empty string.
  std::string LastLine() const {
    const std::string& out = console_.out();
    size_t end = out.find_last_not_of('\n');
    size_t start = out.rfind('\n', end);
    return out.substr(start + 1, end - start);
  }
  bool answers_;
  const StringConsole& console_;
  std::string events_;
};

TEST_F(RunTest, UsageScreenWaitsAndPausesOnlyForSomeoneWhoCanAnswer) {
  struct Case {
    bool answers;
    const char* events;
  };
  const Case cases[] = {
      {true, "wait after VALUE) as a #define before the first line of the \"InFileName\" would.|"
             "sleep 1000 after Please see \"Marloven.INF\" for more information.|"},
      {false, ""},
  };
  for (const Case& c : cases) {
    // Two ways to the usage screen: too few file names, and an option that is not known. Both must
    // pause in the same places.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"only-one"}, {"in.rxs", "out.cmd", "$Bogus"}}) {
      StringConsole console;
      RecordingTerminal terminal(c.answers, console);
      RunState run(console);
      // Calls RunMarloven directly, since Run has no way to pass a terminal.
      EXPECT_EQ(RunMarloven(run, args, env_, terminal), kExitUsage);
      EXPECT_EQ(terminal.events(), c.events) << args[0];
      // The screen is the same whether or not anyone answers.
      EXPECT_EQ(console.err(),
                "-------------------------[ Press ENTER to continue ]-------------------------");
      EXPECT_NE(console.out().find("VALID OPTIONS"), std::string::npos);
    }
  }
}

TEST_F(RunTest, HelpAndVersionAloneSucceedWithoutAPause) {
  struct Case {
    const char* argument;
    std::string starts;
    std::string ends;
  };
  // The version is printed before PrintBanner is reached, so it must be the very start of the
  // output, while the help text begins with the banner.
  const std::string version_line = "marloven " + std::string(kProgramVersion) + "\n";
  const Case cases[] = {
      {"--help", "[]----", "See 'man marloven' for more information.\n"},
      {"--version", version_line, version_line},
  };
  for (const Case& c : cases) {
    StringConsole console;
    // Someone can answer here, so an empty list of events shows that these options do not pause;
    // with nobody there, it would be empty for the usage screen too.
    RecordingTerminal terminal(true, console);
    RunState run(console);
    EXPECT_EQ(RunMarloven(run, {c.argument}, env_, terminal), kExitOk) << c.argument;
    EXPECT_TRUE(console.out().starts_with(c.starts)) << console.out();
    EXPECT_TRUE(console.out().ends_with(c.ends)) << console.out();
    EXPECT_EQ(console.out().find("SYNTAX ERROR"), std::string::npos);
    EXPECT_EQ(console.err(), "");
    EXPECT_EQ(terminal.events(), "");
  }
}

}  // namespace
}  // namespace marloven
