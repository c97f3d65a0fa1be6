// SPDX-License-Identifier: MIT
// The source processor on its own state: which lines survive, what they
// become, and what it records about the files it opens.
#include "source/file_processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/console.h"
#include "platform/exit_codes.h"
#include "platform/output_file.h"
#include "source/output_writer.h"
#include "source/source_state.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/string_console.h"

namespace marloven {
namespace {

constexpr const char* kStamp = "Sun Sep 09 2001 01:46:40AM";

class FileProcessorTest : public testing::Test {
 protected:
  FileProcessorTest() : state_(console_, SystemFileSystem(), kDefaultMaxLine) {
    state_.time.has_source_date_epoch = true;
    state_.time.source_date_epoch = 1000000000;
  }

  // Processes `name` into out.cmd and returns the exit code.
  int Process(const std::string& name) {
    OutputFile out;
    std::string error;
    EXPECT_TRUE(out.OpenTemporary("out.cmd", FileStatus(), &error)) << error;
    OutputWriter writer(out, state_.line_map);
    const int code = ProcessFile(state_, name, writer, nullptr);
    EXPECT_EQ(writer.lines(), state_.line_map.lines());
    EXPECT_TRUE(out.Close());
    EXPECT_TRUE(out.MoveIntoPlace(&error)) << error;
    return code;
  }

  // The lines written for main.rxs holding `text`, between its markers.
  std::string Body(const std::string& text) {
    WriteFile("main.rxs", text);
    EXPECT_EQ(Process("main.rxs"), kExitOk) << console_.err();
    std::string output = ReadFile("out.cmd");
    const std::string start = "/* @ START FILE: MAIN.RXS (" + std::string(kStamp) + ") */\r\n";
    EXPECT_EQ(output.substr(0, start.size()), start);
    output.erase(0, start.size());
    const size_t end = output.rfind("/* @ END   FILE: MAIN.RXS");
    EXPECT_NE(end, std::string::npos);
    return output.substr(0, end);
  }

  ScratchDir dir_{"marloven_source"};
  StringConsole console_;
  SourceState state_;
};

struct LineCase {
  const char* name;
  const char* source;
  bool remove_comments;
  bool remove_indents;
  const char* written;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

const LineCase kLineCases[] = {
    // A line that starts with ";" once its comment is gone is a dropped line.
    {"SemicolonAfterComment", "/* note */ ; dropped\n  /* a */;b\nsay 1\n", true, true,
     "say 1\r\n"},
    {"SemicolonAfterKeptComment", "/* note */ ; kept\n", false, true, "/* note */ ; kept\r\n"},
    {"SemicolonInsideTheLine", "/* note */ say 1; say 2\n", true, true, "say 1; say 2\r\n"},
    // The indent is found again once a replacement changed the line's start.
    {"IndentAfterReplacementAtTheStart", "#define \" X\" say\n  X 1\n", true, true, "say 1\r\n"},
    {"IndentKeptAfterReplacement", "#define \" X\" say\n  X 1\n", true, false, " say 1\r\n"},
    {"IndentAfterReplacementFurtherOn", "#define ONE 1\n\t  say ONE\n", true, true, "say 1\r\n"},
    {"IndentAfterCommentAndReplacement", "#define V x\n  /* c */  say V\n", true, true,
     "say x\r\n"},
};

class SurvivingLineTest : public FileProcessorTest,
                          public testing::WithParamInterface<LineCase> {};

TEST_P(SurvivingLineTest, IsWrittenCleaned) {
  const LineCase& c = GetParam();
  state_.options.RemoveComments = c.remove_comments;
  state_.options.RemoveIndents = c.remove_indents;
  EXPECT_EQ(Body(c.source), c.written);
}

INSTANTIATE_TEST_SUITE_P(Lines, SurvivingLineTest, testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What a replacement brings into a line is looked at as the line's own
// text is: an operator a value makes is reported, a symbol in a value is
// replaced, and a name that taking out a comment joins is found.
struct MadeCase {
  const char* name;
  const char* source;
  const char* written;
  bool warns;
};

void PrintTo(const MadeCase& c, std::ostream* os) { *os << c.name; }

const MadeCase kMadeCases[] = {
    {"ValueEndsAnAnd", "#define AMP &\nx = a &AMP b\n", "x = a && b\r\n", true},
    {"ValueBeginsANotEqual", "#define EQ =\nif a !EQ b then nop\n", "if a != b then nop\r\n", true},
    {"ValueHoldsANotEqual", "#define NE !=\nif a NE b then nop\n", "if a != b then nop\r\n", true},
    {"ValueWithoutOperatorBytes", "#define V w\nx = a & V\n", "x = a & w\r\n", false},
    {"ValueHoldsASymbol", "#define L {__LINE__}\nsay L\n", "say 2\r\n", false},
    {"NameJoinedByARemovedComment", "#define AB yes\nsay A/* c */B\n", "say yes\r\n", false},
    {"NameAfterARemovedComment", "#define AB yes\nsay x/* c */AB\n", "say xyes\r\n", false},
    {"NoNameAtTheJoin", "#define AB yes\nsay B/* c */A\n", "say BA\r\n", false},
};

class MadeByReplacementTest : public FileProcessorTest,
                              public testing::WithParamInterface<MadeCase> {};

TEST_P(MadeByReplacementTest, IsTreatedAsTheLinesOwnText) {
  const MadeCase& c = GetParam();
  state_.options.RemoveComments = true;
  state_.options.DieOnSussText = false;
  EXPECT_EQ(Body(c.source), c.written);
  EXPECT_EQ(console_.err().find("WARNING") != std::string::npos, c.warns) << console_.err();
}

INSTANTIATE_TEST_SUITE_P(Lines, MadeByReplacementTest, testing::ValuesIn(kMadeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Where taking comments out brings two bytes together, an operator may
// appear; anywhere else it cannot. Each line's report, as a warning and as
// the error that stops the run, with comments taken out and kept: a line
// whose comment holds the operator reports it only when comments are kept.
struct JoinedOperatorCase {
  const char* name;
  const char* source;
  const char* warning;       // with comments taken out ("" for none)
  const char* kept_warning;  // with comments kept
};

void PrintTo(const JoinedOperatorCase& c, std::ostream* os) { *os << c.name; }

const JoinedOperatorCase kJoinedOperatorCases[] = {
    {"AndAtTheStart",
     "&/**/& y\n",
     "WARNING: '&&' used in line 1 (did you mean '&' for boolean and?)\n"
     "         '&& y'\n",
     ""},
    {"AndAtTheEnd",
     "x = a &/* c */&\n",
     "WARNING: '&&' used in line 1 (did you mean '&' for boolean and?)\n"
     "         'x = a &&'\n",
     ""},
    {"NotEqualJoined",
     "if a !/* c */= b then nop\n",
     "WARNING: '!=' used in line 1 (did you mean '<>' or '\\=' etc?)\n"
     "         'if a != b then nop'\n",
     ""},
    {"BothJoined",
     "x = a &/**/& b !/**/= c\n",
     "WARNING: '!=' used in line 1 (did you mean '<>' or '\\=' etc?)\n"
     "         'x = a && b != c'\n",
     ""},
    {"TrimmedAfterTheJoin", "x = a & /* c */\n", "", ""},
    {"BytesApart", "x = a &/* c */ & b\n", "", ""},
    {"WrongWayRound", "x = a =/* c */! b\n", "", ""},
    {"PastACutMade", "x = a ;/* c */; &/**/& b\n", "", ""},
    {"BeforeACutMade",
     "x = a &/* c */&;/**/;\n",
     "WARNING: '&&' used in line 1 (did you mean '&' for boolean and?)\n"
     "         'x = a &&'\n",
     ""},
    {"OpeningMadeByAJoin",
     "x = &//* c */* d */& y\n",
     "WARNING: '&&' used in line 1 (did you mean '&' for boolean and?)\n"
     "         'x = && y'\n",
     ""},
    {"ManyComments",
     "a/**/b/**/c/**/d/**/e/**/f/**/g/**/h/**/i/**/j &/**/& k\n",
     "WARNING: '&&' used in line 1 (did you mean '&' for boolean and?)\n"
     "         'abcdefghij && k'\n",
     ""},
    {"ManyCommentsApart", "a/**/b/**/c/**/d/**/e/**/f/**/g/**/h/**/i/**/j &/**/ & k\n", "", ""},
    {"OperatorInsideTheComment",
     "say 1 /* a != b */\n",
     "",
     "WARNING: '!=' used in line 1 (did you mean '<>' or '\\=' etc?)\n"
     "         'say 1 /* a != b */'\n"},
    {"OperatorOfItsOwn",
     "x = a && b /* c */\n",
     "WARNING: '&&' used in line 1 (did you mean '&' for boolean and?)\n"
     "         'x = a && b'\n",
     "WARNING: '&&' used in line 1 (did you mean '&' for boolean and?)\n"
     "         'x = a && b /* c */'\n"},
    {"Indented",
     "    x = a !/**/= b\n",
     "WARNING: '!=' used in line 1 (did you mean '<>' or '\\=' etc?)\n"
     "         'x = a != b'\n",
     ""},
    {"LongLine",
     "x = a &/**/& bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n",
     "WARNING: '&&' used in line 1 (did you mean '&' for boolean and?)\n"
     "         'x = a && bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb'\n",
     ""},
    {"NameJoined",
     "#define V w\nx = V &/* c */& b\n",
     "WARNING: '&&' used in line 2 (did you mean '&' for boolean and?)\n"
     "         'x = w && b'\n",
     ""},
    {"NameApart", "#define V w\nx = V &/**/ & b\n", "", ""},
    {"NameAtTheEnd",
     "#define V w\nx = V &/**/&\n",
     "WARNING: '&&' used in line 2 (did you mean '&' for boolean and?)\n"
     "         'x = w &&'\n",
     ""},
    {"ValueMakesOne",
     "#define AMP &\nx = a &AMP /* c */\n",
     "WARNING: '&&' used in line 2 (did you mean '&' for boolean and?)\n"
     "         'x = a &&'\n",
     "WARNING: '&&' used in line 2 (did you mean '&' for boolean and?)\n"
     "         'x = a && /* c */'\n"},
    {"NameAndBrace",
     "#define V w\nx = V '{y}' &/**/& z\n",
     "WARNING: '&&' used in line 2 (did you mean '&' for boolean and?)\n"
     "         'x = w '{y}' && z'\n",
     ""},
    {"NameAndBraceApart", "#define V w\nx = V '{y}' &/**/ & z\n", "", ""},
    {"NameByteWithoutName",
     "#define V w\n#define QX qx\nx = QY &/**/& b\n",
     "WARNING: '&&' used in line 3 (did you mean '&' for boolean and?)\n"
     "         'x = QY && b'\n",
     ""},
    {"NameByteWithoutNameApart", "#define V w\n#define QX qx\nx = QY &/**/ & b\n", "", ""},
    {"BuiltinSymbol",
     "#define V w\nx = V !/**/= {__LINE__}\n",
     "WARNING: '!=' used in line 2 (did you mean '<>' or '\\=' etc?)\n"
     "         'x = w != 2'\n",
     ""},
    {"ManyNames",
     "#define V w\nV/**/V/**/V/**/V/**/V/**/V/**/V/**/V/**/V/**/V !/**/= k\n",
     "WARNING: '!=' used in line 2 (did you mean '<>' or '\\=' etc?)\n"
     "         'wwwwwwwwww != k'\n",
     ""},
    {"ManyNamesApart",
     "#define V w\nV/**/V/**/V/**/V/**/V/**/V/**/V/**/V/**/V/**/V !/**/ = k\n", "", ""},
};

class JoinedOperatorTest
    : public FileProcessorTest,
      public testing::WithParamInterface<std::tuple<JoinedOperatorCase, bool, bool>> {};

TEST_P(JoinedOperatorTest, IsReportedAsInTheWrittenLine) {
  const auto& [c, remove_comments, stops_run] = GetParam();
  state_.options.RemoveComments = remove_comments;
  state_.options.DieOnSussText = stops_run;
  std::string report = remove_comments ? c.warning : c.kept_warning;
  // The error is the same text under its own heading.
  if (stops_run && !report.empty()) report.replace(0, 7, "ERROR  ");
  WriteFile("main.rxs", c.source);
  EXPECT_EQ(Process("main.rxs"), stops_run && !report.empty() ? kExitSussText : kExitOk);
  EXPECT_EQ(console_.err(), report);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, JoinedOperatorTest,
    testing::Combine(testing::ValuesIn(kJoinedOperatorCases), testing::Bool(), testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) ? "_Removed" : "_Kept") +
             (std::get<2>(info.param) ? "_Error" : "_Warning");
    });

// Random lines of comments, remarks, blanks and operators through the whole
// file processor, against the rules written out plainly: cut at the first
// ";;" and trimmed, blank and ";" lines dropped, comments taken out leftmost
// first and the line cut and trimmed again, dropped when nothing is left,
// the indentation taken off, every "b" replaced when it is defined (as a
// byte of an operator); each line written that holds "&&" or "!="
// reported with its line number.
std::string PlainlyCut(std::string text) {
  text = text.substr(0, text.find(";;"));
  while (!text.empty() && std::string_view(" \t\r\n").find(text.back()) != std::string_view::npos) {
    text.pop_back();
  }
  return text;
}

size_t PlainIndent(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  return first == std::string::npos ? text.size() : first;
}

class RandomCommentLinesTest : public FileProcessorTest,
                               public testing::WithParamInterface<int> {};

TEST_P(RandomCommentLinesTest, AreWrittenAndReportedAsThePlainRulesSay) {
  const int options = GetParam();
  state_.options.RemoveComments = (options & 1) != 0;
  state_.options.RemoveIndents = (options & 2) != 0;
  state_.options.DieOnSussText = false;
  static constexpr std::string_view kPieces[] = {"/*", "*/", "/**/", "/* c */", "/", "*", " ",
                                                 "  ", "\t", "a", "b", ";", "&", "!", "="};
  const bool defines_b = (options & 4) != 0;
  std::mt19937 random(static_cast<unsigned>(options) + 77);
  std::string source = defines_b ? "#define b &\n" : "";
  std::string written;
  std::string reports;
  for (long line_number = defines_b ? 2 : 1; line_number <= 20000; ++line_number) {
    std::string raw;
    const size_t pieces = random() % 14;
    for (size_t i = 0; i < pieces; ++i) raw += kPieces[random() % std::size(kPieces)];
    source += raw + "\n";
    std::string line = PlainlyCut(raw);
    size_t first = PlainIndent(line);
    if (first == line.size()) continue;  // blank lines are dropped
    if (line[first] == ';') continue;
    if (state_.options.RemoveComments) {
      std::string cleaned = line;
      bool removed = false;
      for (;;) {
        const size_t open = cleaned.find("/*");
        if (open == std::string::npos) break;
        const size_t close = cleaned.find("*/", open + 2);
        if (close == std::string::npos) break;
        cleaned.erase(open, close + 2 - open);
        removed = true;
      }
      if (removed) {
        line = PlainlyCut(cleaned);
        first = PlainIndent(line);
        if (first == line.size() || line[first] == ';') continue;
      }
    }
    if (state_.options.RemoveIndents) line.erase(0, first);
    if (defines_b) std::replace(line.begin(), line.end(), 'b', '&');
    written += line + "\r\n";
    const bool both = line.find("!=") != std::string::npos;
    if (both || line.find("&&") != std::string::npos) {
      reports += "WARNING: '" + std::string(both ? "!=" : "&&") + "' used in line " +
                 std::to_string(line_number) + " (did you mean " +
                 (both ? "'<>' or '\\=' etc" : "'&' for boolean and") + "?)\n         '" +
                 line.substr(PlainIndent(line), 60) + "'\n";
    }
  }
  EXPECT_EQ(Body(source), written);
  EXPECT_EQ(console_.err(), reports);
}

INSTANTIATE_TEST_SUITE_P(Options, RandomCommentLinesTest, testing::Range(0, 8),
                         [](const auto& info) {
                           return std::string(info.param & 1 ? "CommentsRemoved" : "CommentsKept") +
                                  (info.param & 2 ? "_IndentsRemoved" : "_IndentsKept") +
                                  (info.param & 4 ? "_NameDefined" : "");
                         });

// A directive's name in any letter case, of every length, with the line
// holding eight bytes from its "#" or fewer; a word that only starts like
// one names none.
struct DirectiveCase {
  const char* name;
  const char* source;
  const char* written;  // null: the run stops at an unknown directive
};

void PrintTo(const DirectiveCase& c, std::ostream* os) { *os << c.name; }

const DirectiveCase kDirectiveCases[] = {
    {"DefineInCapitals", "#DEFINE X one\nsay X\n", "say one\r\n"},
    {"DefineMixed", "#dEfInE X one\nsay X\n", "say one\r\n"},
    {"DefineThenTab", "#define\tX one\nsay X\n", "say one\r\n"},
    {"DefineThenBlanks", "#define \t  X   one\nsay X\n", "say one\r\n"},
    {"DefineWithoutValue", "#define X one\n#define X\nsay X\n", "say X\r\n"},
    {"DefineRetiredThenMadeAgain", "#define X one\n#define X \n#define X two\nsay X\n",
     "say two\r\n"},
    {"UndefOfEightBytes", "#define X one\n#UNDEF X\nsay X\n", "say X\r\n"},
    {"UndefOfSevenBytes", "#define X one\n#Undef\tX\nsay X\n", "say X\r\n"},
    {"ShortLines", "#IFDEF X\nsay 1\n#Else\nsay 2\n#ENDIF\n", "say 2\r\n"},
    {"EightByteName", "#define X 1\n#if 0\nsay 0\n#ELIFDEF X\nsay 1\n#endif\n", "say 1\r\n"},
    {"NineByteName", "#if 0\nsay 0\n#ElifNdef X\nsay 1\n#endif\n", "say 1\r\n"},
    {"IfAtTheEnd", "#If 1\nsay 1\n#Endif\n", "say 1\r\n"},
    {"WarningInCapitals", "#WARNING careful\nsay 1\n", "say 1\r\n"},
    {"NameFollowedByAParenthesis", "#IF(1)\nsay 1\n#ENDIF/* x */\n", "say 1\r\n"},
    {"LongerWord", "#defines X one\n", nullptr},
    {"NameByteAfter", "#define_ X one\n", nullptr},
    {"ShorterWord", "#defin X one\n", nullptr},
    {"DigitForALetter", "#def1ne X one\n", nullptr},
    {"OtherByteAfter", "#DEFINE[ X one\n", nullptr},
    {"FormFeedAfter", "#define\fX one\n", nullptr},
    {"ControlByteAfter", "#Define\x01 X one\n", nullptr},
    {"HighByteInside", "#\xC4" "efine X one\n", nullptr},
    {"HighByteAfter", "#define\xC4 X one\n", nullptr},
    {"WarningThenAControlByte", "#WARNING\x01" "careful\nsay 1\n", "say 1\r\n"},
};

class DirectiveNameTest : public FileProcessorTest,
                          public testing::WithParamInterface<DirectiveCase> {};

TEST_P(DirectiveNameTest, IsFoundInAnyLetterCase) {
  const DirectiveCase& c = GetParam();
  if (c.written != nullptr) {
    EXPECT_EQ(Body(c.source), c.written);
    return;
  }
  WriteFile("main.rxs", c.source);
  EXPECT_EQ(Process("main.rxs"), kExitUnknownDirective) << console_.err();
}

INSTANTIATE_TEST_SUITE_P(Lines, DirectiveNameTest, testing::ValuesIn(kDirectiveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileProcessorTest, RecordsEachFileAsOpenedAndAsShown) {
  std::filesystem::create_directories("Lib");
  WriteFile("Main.rxs", "#include Lib/Util.rxs\n#include Lib/Util.rxs\n");
  WriteFile("Lib/Util.rxs", "say 1\n");
  ASSERT_EQ(Process("Main.rxs"), kExitOk) << console_.err();
  ASSERT_EQ(state_.sources.size(), 3u);
  EXPECT_EQ(state_.sources[0].opened_path, "Main.rxs");
  EXPECT_EQ(state_.sources[0].shown_path, "MAIN.RXS");
  for (size_t i : {1, 2}) {
    EXPECT_EQ(state_.sources[i].opened_path, "Lib/Util.rxs");
    EXPECT_EQ(state_.sources[i].shown_path, "LIB/UTIL.RXS");
    EXPECT_TRUE(state_.sources[i].id.SameFileAs(state_.sources[1].id));
  }
  EXPECT_FALSE(state_.sources[0].id.SameFileAs(state_.sources[1].id));
  // A file's number in the line map is its place in the list: the last
  // output line but one is line 1 of the second opening of Util.rxs.
  std::string shown;
  long line = 0;
  ASSERT_TRUE(state_.line_map.Lookup(state_.line_map.lines() - 3, &shown, &line));
  EXPECT_EQ(shown, "LIB/UTIL.RXS");
  EXPECT_EQ(line, 1);
  EXPECT_TRUE(state_.include_chain.empty());
  EXPECT_EQ(state_.TotalLinesRead, 4);
}

// Lines changed by a definition, many more than the output buffer holds, of
// lengths that bring the buffer's end at every place of a line: each is
// written whole and recorded in the line map as its own source line,
// whether it went straight into the buffer or waited for a flush. Names
// stand within, at the end of and after the indentation.
class FlushedLinesTest : public FileProcessorTest, public testing::WithParamInterface<bool> {};

TEST_P(FlushedLinesTest, AreWrittenWholeAcrossFlushes) {
  const bool remove_indents = GetParam();
  state_.options.RemoveIndents = remove_indents;
  std::string source = "#define NAME value-of-the-name\n#define \" X\" said\n";
  std::string expected;
  for (int i = 0; i < 6000; ++i) {
    const std::string indent(static_cast<size_t>(i % 3), ' ');
    const std::string tail(static_cast<size_t>(i % 53 + 1), 'p');
    const std::string kept = remove_indents ? "" : indent;
    std::string line;
    std::string written;
    switch (i % 4) {
      case 0:
        line = "say NAME " + tail + " NAME";
        written = kept + "say value-of-the-name " + tail + " value-of-the-name";
        break;
      case 1:
        // The name takes in the indentation's last blank, if there is one.
        line = "X " + tail;
        written = indent.empty() ? line
                  : (remove_indents ? "" : indent.substr(1)) + "said " + tail;
        break;
      case 2:
        line = "NAME" + tail;
        written = kept + "value-of-the-name" + tail;
        break;
      default:
        line = "say " + tail;
        written = kept + line;
        break;
    }
    source += indent + line + "\n";
    expected += written + "\r\n";
  }
  EXPECT_EQ(Body(source), expected);
  // The body's first line is output line 2, from source line 3.
  for (long out_line = 2; out_line < 6002; out_line += 997) {
    std::string shown;
    long line = 0;
    ASSERT_TRUE(state_.line_map.Lookup(out_line, &shown, &line));
    EXPECT_EQ(shown, "MAIN.RXS");
    EXPECT_EQ(line, out_line + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Indents, FlushedLinesTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "Removed" : "Kept"; });

}  // namespace
}  // namespace marloven
