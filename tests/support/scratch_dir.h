// SPDX-License-Identifier: MIT
// A fresh folder for one test, and whole-file helpers.
#ifndef MARLOVEN_TESTS_SUPPORT_SCRATCH_DIR_H_
#define MARLOVEN_TESTS_SUPPORT_SCRATCH_DIR_H_

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace marloven {

/// Makes an empty folder named after the running test (and the process, so
/// that parallel runs never share one) and, while it lives, makes it the
/// current folder. The folder goes away with it, write-protected parts too.
class ScratchDir {
 public:
  explicit ScratchDir(std::string_view prefix) {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(prefix) + "_" + info->test_suite_name() + "_" + info->name() +
                       "_" + std::to_string(getpid());
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::current_path(old_cwd_, ignored);
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path old_cwd_;
};

/// Writes `bytes` to file `name`, replacing it.
inline void WriteFile(const std::filesystem::path& name, std::string_view bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

/// The whole of file `name` (empty when it cannot be read).
inline std::string ReadFile(const std::filesystem::path& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace marloven

#endif  // MARLOVEN_TESTS_SUPPORT_SCRATCH_DIR_H_
