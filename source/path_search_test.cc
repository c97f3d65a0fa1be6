// SPDX-License-Identifier: MIT

#include "source/path_search.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/scratch_dir.h"

namespace marloven {
namespace {

namespace fs = std::filesystem;

TEST(SplitPathListTest, SplitsAtBothSeparatorsAndSkipsEmpty) {
  auto parts = SplitPathList(";a:b;;c:");
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0], "a");
  EXPECT_EQ(parts[1], "b");
  EXPECT_EQ(parts[2], "c");
  EXPECT_TRUE(SplitPathList("").empty());
}

TEST(BaseNameTest, TakesTextAfterLastSeparator) {
  EXPECT_EQ(BaseName("C:\\DIR\\FILE.CMD"), "FILE.CMD");
  EXPECT_EQ(BaseName("dir/sub/file.cmd"), "file.cmd");
  EXPECT_EQ(BaseName("dir\\sub/file"), "file");
  EXPECT_EQ(BaseName("plain"), "plain");
  EXPECT_EQ(BaseName("dir/"), "");
}

TEST(UpperCaseTest, FoldsAsciiOnly) {
  EXPECT_EQ(UpperCase("abc/Xyz.rxs\xe4"), "ABC/XYZ.RXS\xe4");
}

class FindSourceFileTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* dir : {"first", "second", "third/", "third/sub", "dironly/lib.rxs"}) {
      fs::create_directories(dir);
    }
    for (const char* file : {"second/lib.rxs", "third/lib.rxs", "third/only.rxs",
                             "third/sub/deep.rxs", "here.rxs"}) {
      WriteFile(file, "x\n");
    }
  }

  ScratchDir root_{"marloven_search"};
};

TEST_F(FindSourceFileTest, SearchOrder) {
  const SearchPaths paths{"missing;dironly:first;second", "third/"};
  struct Case {
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {"here.rxs", "here.rxs"},            // the current directory first
      {"lib.rxs", "second/lib.rxs"},       // MARLOVEN before INCLUDE; a directory is no file
      {"only.rxs", "third/only.rxs"},      // no doubled "/"
      {"sub/deep.rxs", "third/sub/deep.rxs"},
      {"nowhere.rxs", "nowhere.rxs"},      // unchanged when not found
      {"", ""},                            // an empty name is never found
      {"first", "first"},                  // a directory is not found
  };
  for (const Case& c : cases) EXPECT_EQ(FindSourceFile(c.name, paths), c.expected) << c.name;
}

TEST_F(FindSourceFileTest, BesideTheIncludingFileOnlyAsALastResort) {
  const SearchPaths paths{"second", ""};
  struct Case {
    const char* name;
    const char* beside;
    const char* expected;
  };
  const Case cases[] = {
      {"only.rxs", "third/", "third/only.rxs"},          // found nowhere else
      {"sub/deep.rxs", "third/", "third/sub/deep.rxs"},  // a relative name with a folder
      {"lib.rxs", "third/", "second/lib.rxs"},           // the search paths win
      {"here.rxs", "third/", "here.rxs"},                // and so does the name as given
      {"only.rxs", "", "only.rxs"},                      // no folder: nothing more to try
      {"nowhere.rxs", "third/", "nowhere.rxs"},          // unchanged when not found
      {"sub", "third/", "sub"},                          // a directory is not found
      {"/only.rxs", "third/", "/only.rxs"},              // an absolute name is not searched
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindSourceFile(c.name, paths, c.beside), c.expected) << c.name << " beside " << c.beside;
  }
}

TEST(FolderOfTest, KeepsTheLastSlash) {
  EXPECT_EQ(FolderOf("lib/a.rxs"), "lib/");
  EXPECT_EQ(FolderOf("/x/lib/a.rxs"), "/x/lib/");
  EXPECT_EQ(FolderOf("/a.rxs"), "/");
  EXPECT_EQ(FolderOf("a.rxs"), "");
  EXPECT_EQ(FolderOf(""), "");
}

TEST_F(FindSourceFileTest, AbsoluteNameIsNotSearched) {
  const SearchPaths paths{"second", ""};
  EXPECT_EQ(FindSourceFile("/lib.rxs", paths), "/lib.rxs");
  const std::string absolute = (root_.path() / "here.rxs").string();
  EXPECT_EQ(FindSourceFile(absolute, paths), absolute);
}

}  // namespace
}  // namespace marloven
