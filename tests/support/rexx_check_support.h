// SPDX-License-Identifier: MIT
// What the tests of the REXX check share: a folder for programs, a capture
// of the process's own console, and programs written with a placeholder.
#ifndef MARLOVEN_TESTS_SUPPORT_REXX_CHECK_SUPPORT_H_
#define MARLOVEN_TESTS_SUPPORT_REXX_CHECK_SUPPORT_H_

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "syntax_check/rexx_check.h"

namespace marloven {

inline bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

/// A fresh folder under the test temp folder, removed with all it holds;
/// unlike ScratchDir it leaves the current folder alone.
class ProgramDir {
 public:
  ProgramDir() {
    std::string pattern = ::testing::TempDir();
    if (pattern.empty() || pattern.back() != '/') pattern += '/';
    pattern += "rexx_check_XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
      ADD_FAILURE() << "mkdtemp failed for " << pattern;
      return;
    }
    path_ = buffer.data();
  }
  ProgramDir(const ProgramDir&) = delete;
  ProgramDir& operator=(const ProgramDir&) = delete;
  ~ProgramDir() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  std::string PathOf(const std::string& name) const { return path_ + "/" + name; }

  // Writes `content` byte for byte to a new file `name`; returns its path.
  std::string Write(const std::string& name, const std::string& content) const {
    std::string path = PathOf(name);
    std::ofstream out(path, std::ios::binary);
    out << content;
    out.close();
    EXPECT_TRUE(out) << "cannot write " << path;
    return path;
  }

 private:
  std::string path_;
};

/// Sends this process's stdout and stderr into a file while alive, so a test
/// can see whether anything reached them.
class CapturedStandardStreams {
 public:
  explicit CapturedStandardStreams(const std::string& file) : file_(file) {
    std::fflush(stdout);
    std::fflush(stderr);
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    saved_out_ = dup(1);
    saved_err_ = dup(2);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
      close(fd);
    }
  }
  CapturedStandardStreams(const CapturedStandardStreams&) = delete;
  CapturedStandardStreams& operator=(const CapturedStandardStreams&) = delete;
  ~CapturedStandardStreams() { Restore(); }

  // Ends the capture and returns what was written.
  std::string Finish() {
    Restore();
    std::ifstream in(file_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  void Restore() {
    if (saved_out_ < 0) return;
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(saved_out_, 1);
    dup2(saved_err_, 2);
    close(saved_out_);
    close(saved_err_);
    saved_out_ = saved_err_ = -1;
  }

  std::string file_;
  int saved_out_ = -1;
  int saved_err_ = -1;
};

/// While alive, makes the current folder one whose name is longer than
/// PATH_MAX, made under `base`, so that getcwd fails; removes it afterwards
/// and goes back to the folder that was current before.
class DeepCurrentFolder {
 public:
  explicit DeepCurrentFolder(const std::string& base) {
    saved_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (saved_ < 0 || chdir(base.c_str()) != 0) {
      ADD_FAILURE() << "cannot enter " << base;
      return;
    }
    const std::string name(200, 'd');
    for (size_t length = base.size(); length <= PATH_MAX; length += name.size() + 1) {
      if (mkdir(name.c_str(), 0700) != 0 || chdir(name.c_str()) != 0) {
        ADD_FAILURE() << "cannot make a deep folder";
        return;
      }
      ++depth_;
    }
  }
  DeepCurrentFolder(const DeepCurrentFolder&) = delete;
  DeepCurrentFolder& operator=(const DeepCurrentFolder&) = delete;
  ~DeepCurrentFolder() {
    const std::string name(200, 'd');
    for (; depth_ > 0; --depth_) {
      RemoveFilesHere();
      if (chdir("..") != 0 || rmdir(name.c_str()) != 0) break;
    }
    if (saved_ >= 0) {
      if (fchdir(saved_) != 0) ADD_FAILURE() << "cannot go back to the folder of the test";
      close(saved_);
    }
  }

 private:
  // Removes what the current folder holds but the next deeper level.
  static void RemoveFilesHere() {
    DIR* here = opendir(".");
    if (here == nullptr) return;
    std::vector<std::string> names;
    while (dirent* entry = readdir(here)) {
      std::string name = entry->d_name;
      if (name != "." && name != ".." && name != std::string(200, 'd')) names.push_back(name);
    }
    closedir(here);
    std::error_code ignored;
    for (const std::string& name : names) std::filesystem::remove_all(name, ignored);
  }

  int saved_ = -1;
  int depth_ = 0;
};

/// Writes `content` to `name`, relative to the current folder.
inline void WriteFileHere(const std::string& name, const std::string& content) {
  std::ofstream out(name, std::ios::binary);
  out << content;
  out.close();
  EXPECT_TRUE(out) << "cannot write " << name;
}

/// `pattern` with each "@" replaced by `path`.
inline std::string WithPath(const std::string& pattern, const std::string& path) {
  std::string text;
  for (char ch : pattern) {
    if (ch == '@') {
      text += path;
    } else {
      text += ch;
    }
  }
  return text;
}

/// Checks, with the interpreter, library and limits of `base`, programs
/// whose text comes from a descriptor: a valid and an invalid text, with
/// another program or none at the program's name. The check must judge
/// the text on the descriptor, and the invalid one's messages, which
/// `rejection(name)` gives, must name the program as given.
template <typename Rejection>
void ExpectTheTextOfTheDescriptor(const RexxCheckRequest& base, Rejection rejection) {
  ProgramDir dir;
  const std::string valid = dir.Write("valid.txt", "say 'a'\nsay 'b'\n");
  const std::string invalid = dir.Write("invalid.txt", "say 'a'\nsay 'b\n");
  const std::string name = dir.PathOf("out.cmd");
  struct Case {
    const char* at_name;  // the text at the program's name; null: no file
    const std::string* text;
    bool accepted;
  };
  const Case cases[] = {
      {nullptr, &valid, true},      {nullptr, &invalid, false},
      {"say 'x\n", &valid, true},   {"say 'x'\n", &invalid, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.at_name ? c.at_name : "(none)") + " at the name, " + *c.text);
    std::remove(name.c_str());
    if (c.at_name != nullptr) dir.Write("out.cmd", c.at_name);
    const int fd = open(c.text->c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    RexxCheckRequest request = base;
    request.program = name;
    request.program_descriptor = fd;
    const RexxCheckOutcome outcome = CheckRexxProgram(request);
    close(fd);
    EXPECT_EQ(outcome.accepted, c.accepted) << outcome.messages << outcome.start_error;
    if (!c.accepted) {
      EXPECT_EQ(outcome.rc, -6);
      EXPECT_EQ(outcome.messages, rejection(name));
      EXPECT_EQ(outcome.report.line, 2);
    }
  }
}

}  // namespace marloven

#endif  // MARLOVEN_TESTS_SUPPORT_REXX_CHECK_SUPPORT_H_
