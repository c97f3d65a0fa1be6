// SPDX-License-Identifier: MIT

#include "platform/file_status.h"
#include "platform/system_text.h"
#include "platform/input_file.h"
#include "platform/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/faulty_file_system.h"
#include "tests/support/scratch_dir.h"

namespace marloven {
namespace {

namespace fs = std::filesystem;

class FileIoTest : public testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = (dir_.path() / name).string();
    WriteFile(path, bytes);
    return path;
  }

  // Opens `out` on a new output file in the test's folder; returns its
  // path.
  std::string OpenOutput(OutputFile& out) {
    std::string path = (dir_.path() / "out").string();
    std::string error;
    EXPECT_TRUE(out.OpenTemporary(path, FileStatus(), &error)) << error;
    return path;
  }

  // Closes `out`, moves it into place at `path` and returns what the file
  // holds.
  std::string PlaceOutput(OutputFile& out, const std::string& path) {
    std::string error;
    EXPECT_TRUE(out.Close());
    EXPECT_TRUE(out.MoveIntoPlace(&error)) << error;
    return ReadFile(path);
  }

  std::vector<std::string> ReadAll(const std::string& path) {
    InputFile in;
    std::string error;
    EXPECT_TRUE(in.Open(path, &error)) << error;
    std::vector<std::string> lines;
    std::string line;
    while (in.ReadLine(&line)) lines.push_back(line);
    EXPECT_FALSE(in.error());
    return lines;
  }

  ScratchDir dir_{"marloven_io"};
};

struct StreamCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

TEST_F(FileIoTest, ReadsLikeATextStream) {
  const StreamCase cases[] = {
      {"Empty", "", {}},
      {"LfLines", "a\nb\n", {"a", "b"}},
      {"CrLfLines", "a\r\nb\r\n", {"a", "b"}},
      {"LoneCrIsACharacter", "a\rb\n", {"a\rb"}},
      {"CrCrLf", "a\r\r\n", {"a\r"}},
      {"NoFinalLineEnd", "a\nlast", {"a", "last"}},
      {"FinalCtrlZDropped", "a\n\x1A", {"a"}},
      {"FinalCtrlZAfterText", "a\x1A", {"a"}},
      {"InnerCtrlZKept", "a\x1A\nb\n", {"a\x1A", "b"}},
      {"OnlyCtrlZ", "\x1A", {}},
      {"TwoCtrlZ", "\x1A\x1A", {"\x1A"}},
      {"NulKept", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
      {"BlankLines", "\n\n", {"", ""}},
  };
  for (const StreamCase& c : cases) {
    EXPECT_EQ(ReadAll(Write(c.name, c.bytes)), c.lines) << c.name;
  }
}

TEST_F(FileIoTest, LongLinesAreReadWhole) {
  std::string big(3 << 20, 'x');
  std::vector<std::string> lines = ReadAll(Write("big", "a\n" + big + "\r\nb"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], big);
  EXPECT_EQ(lines[2], "b");
}

// The read buffer is sized to the file: files and lines around its
// smallest and largest sizes, and a file that grows after it was opened,
// are read whole.
TEST_F(FileIoTest, BufferSizedToTheFileReadsEverything) {
  auto lines_of = [](size_t total, size_t line_length) {
    std::vector<std::string> lines;
    std::string bytes;
    for (size_t n = 0; bytes.size() < total; ++n) {
      std::string line(std::min(line_length, total - bytes.size()), static_cast<char>('a' + n % 26));
      bytes += line;
      lines.push_back(line);
      if (bytes.size() < total) bytes += '\n';
    }
    return std::make_pair(bytes, lines);
  };
  for (size_t total : {1, 255, 256, 257, 1000, 65535, 65536, 65537, 200000}) {
    for (size_t line_length : {1, 100, 255, 40000, 70000}) {
      const auto [bytes, lines] = lines_of(total, line_length);
      EXPECT_EQ(ReadAll(Write("sized", bytes)), lines) << total << " " << line_length;
    }
  }
  // Grown after the open: the reader goes on past the size it saw.
  const std::string path = Write("growing", "first\n");
  InputFile in;
  std::string error;
  ASSERT_TRUE(in.Open(path, &error)) << error;
  const auto [more, more_lines] = lines_of(100000, 333);
  WriteFile(path, "first\n" + more);
  std::vector<std::string> expected = {"first"};
  expected.insert(expected.end(), more_lines.begin(), more_lines.end());
  std::vector<std::string> got;
  std::string line;
  while (in.ReadLine(&line)) got.push_back(line);
  EXPECT_FALSE(in.error());
  EXPECT_EQ(got, expected);
}

TEST_F(FileIoTest, RefusesWhatIsNoRegularFile) {
  InputFile in;
  std::string error;
  EXPECT_FALSE(in.Open(dir_.path().string(), &error));
  EXPECT_EQ(error, ErrorText(EISDIR));
  std::string fifo = (dir_.path() / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(in.Open(fifo, &error));  // must not wait for a writer
  EXPECT_EQ(error, "Not a regular file");
  // A device (a private node of the null device, never the machine's own).
  std::string device = (dir_.path() / "null-node").string();
  if (mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
    EXPECT_FALSE(in.Open(device, &error));
    EXPECT_EQ(error, "Not a regular file");
  }
  EXPECT_FALSE(in.Open((dir_.path() / "missing").string(), &error));
  EXPECT_EQ(error, ErrorText(ENOENT));
  EXPECT_FALSE(in.Open("", &error));
}

TEST_F(FileIoTest, ReadErrorEndsTheLines) {
  FaultyFileSystem files;
  const std::string path = Write("three", "1\n2\n3\n");
  files.FailReadAt(path, 2);  // the start of line 2
  InputFile in(files);
  std::string error;
  ASSERT_TRUE(in.Open(path, &error));
  std::string line;
  EXPECT_TRUE(in.ReadLine(&line));
  EXPECT_EQ(line, "1");
  EXPECT_FALSE(in.ReadLine(&line));
  EXPECT_TRUE(in.error());
  EXPECT_FALSE(in.ReadLine(&line));  // the error stays
}

TEST_F(FileIoTest, FailedCloseOfTheOutputIsReported) {
  FaultyFileSystem files;
  const std::string path = (dir_.path() / "out").string();
  files.FailCloseOfNewFiles();
  OutputFile out(files);
  std::string error;
  ASSERT_TRUE(out.OpenTemporary(path, FileStatus(), &error));
  out.WriteLine("text");
  EXPECT_FALSE(out.Close());
  ASSERT_TRUE(out.MoveIntoPlace(&error)) << error;
  EXPECT_EQ(ReadFile(path), "text\r\n");  // flushed before the close
}

TEST_F(FileIoTest, OutputEndsLinesInCrLf) {
  OutputFile out;
  const std::string path = OpenOutput(out);
  ASSERT_FALSE(HasFailure());
  out.Write("/*\n * a\n");
  out.WriteLine("x\ry");
  out.Write(std::string(200000, 'z'));
  std::string bytes = PlaceOutput(out, path);
  EXPECT_EQ(bytes, "/*\r\n * a\r\nx\ry\r\n" + std::string(200000, 'z'));
}

// Lines of every length from empty to past the short copies, each from a
// buffer of its own size, many times over, so that lines also end at and
// cross the flushes of the output buffer.
TEST_F(FileIoTest, TextLinesOfEveryLengthAreWrittenWhole) {
  OutputFile out;
  const std::string path = OpenOutput(out);
  ASSERT_FALSE(HasFailure());
  std::string expected;
  for (int round = 0; round < 60; ++round) {
    for (size_t size = 0; size <= 100; ++size) {
      std::unique_ptr<char[]> text(new char[size]);
      for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('!' + (round + size + i) % 90);
      const std::string_view line(text.get(), size);
      out.WriteTextLine(line);
      expected.append(line);
      expected += "\r\n";
    }
  }
  EXPECT_EQ(PlaceOutput(out, path), expected);
}

// Lines put in place in the buffer's free part when they fit there, and
// written as text lines when they do not: near the buffer's end, lines a
// byte or two shorter or longer than the free part, or just as long. The
// file holds every line once, in order, each ended as a text line is.
TEST_F(FileIoTest, LinesPutInPlaceAreWrittenAsTextLines) {
  OutputFile out;
  const std::string path = OpenOutput(out);
  ASSERT_FALSE(HasFailure());
  std::string expected;
  long put = 0;
  long refused = 0;
  const long near_end[] = {-2, -1, 0, 1, 2};
  for (int i = 0; i < 20000; ++i) {
    size_t room_size = 0;
    char* room = out.LineRoom(&room_size);
    size_t size = 1 + static_cast<size_t>(i % 100);
    if (room_size < 120) {
      const long near = static_cast<long>(room_size) + near_end[i % 5];
      size = static_cast<size_t>(std::max(1L, near));
    }
    std::string line(size, ' ');
    for (size_t j = 0; j < size; ++j) line[j] = static_cast<char>('!' + (i + j) % 90);
    if (room_size >= size) {
      std::memcpy(room, line.data(), size);
      out.EndLineInRoom(size);
      ++put;
    } else {
      out.WriteTextLine(line);
      ++refused;
    }
    expected += line + "\r\n";
  }
  EXPECT_EQ(PlaceOutput(out, path), expected);
  EXPECT_GT(put, 0);
  EXPECT_GT(refused, 0);
}

TEST_F(FileIoTest, WriteErrorIsSticky) {
  FaultyFileSystem files;
  files.FailWritesToNewFiles(ENOSPC);
  OutputFile out(files);
  std::string error;
  ASSERT_TRUE(out.OpenTemporary((dir_.path() / "out").string(), FileStatus(), &error));
  out.WriteLine("text");
  EXPECT_FALSE(out.Flush());
  EXPECT_TRUE(out.error());
  EXPECT_FALSE(out.Close());
}

TEST_F(FileIoTest, StatPathKinds) {
  FileId a, b;
  EXPECT_EQ(StatPath(Write("f", "x"), &a), PathKind::kOther);
  EXPECT_EQ(StatPath((dir_.path() / "." / "f").string(), &b), PathKind::kOther);
  EXPECT_TRUE(a.SameFileAs(b));
  EXPECT_EQ(StatPath(dir_.path().string(), nullptr), PathKind::kDirectory);
  EXPECT_EQ(StatPath((dir_.path() / "none").string(), nullptr), PathKind::kMissing);
  EXPECT_EQ(StatPath("", nullptr), PathKind::kMissing);
}

}  // namespace
}  // namespace marloven
