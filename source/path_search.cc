// SPDX-License-Identifier: MIT

#include "source/path_search.h"

#include "platform/file_status.h"

namespace marloven {
namespace {

// True when `path` names a file, or is the output's place `output` (not
// empty), where the output stands once the run ends.
bool IsFile(const std::string& path, const std::string& output) {
  // The output's place is compared only when this test fails, so it can count as a file before
  // anything stands there.
  if (StatPath(path, nullptr) == PathKind::kOther) return true;
  return !output.empty() && NamesTheSameEntry(path, output);
}

}  // namespace

// Both ";" and ":" separate entries, and empty entries are dropped: "/a:;/b" gives "/a" and "/b".
// The views point into the list's storage, which must outlive them.
std::vector<std::string_view> SplitPathList(std::string_view list) {
  std::vector<std::string_view> directories;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find_first_of(";:", start);
    if (end == std::string_view::npos) end = list.size();
    if (end > start) directories.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return directories;
}

// The directory must not be empty, because back() needs a last character; FindSourceFile passes
// only non-empty ones.
std::string JoinPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (path.back() != '/') path += '/';
  path.append(name);
  return path;
}

// The first match wins: the name as given, the two path lists in order, then the folder beside.
// When nothing matches, the name comes back unchanged, so the result alone does not tell that a
// file was found.
std::string FindSourceFile(std::string_view name, const SearchPaths& paths,
                           std::string_view beside, const std::string& output) {
  std::string given(name);
  if (given.empty()) return given;
  if (IsFile(given, output)) return given;
  if (given[0] == '/') return given;
  for (const std::string* list : {&paths.marloven, &paths.include}) {
    for (std::string_view directory : SplitPathList(*list)) {
      std::string candidate = JoinPath(directory, name);
      if (IsFile(candidate, output)) return candidate;
    }
  }
  if (!beside.empty()) {
    std::string candidate = JoinPath(beside, name);
    if (IsFile(candidate, output)) return candidate;
  }
  return given;
}

// The slash is kept, so "/x" gives "/", while a bare "x" gives an empty view.
std::string_view FolderOf(std::string_view path) {
  const size_t last = path.rfind('/');
  return last == std::string_view::npos ? std::string_view() : path.substr(0, last + 1);
}

// A backslash also separates here, unlike in FolderOf; a path ending in a separator gives an empty
// name.
std::string_view BaseName(std::string_view path) {
  size_t last = path.find_last_of("\\/");
  return last == std::string_view::npos ? path : path.substr(last + 1);
}

// Only ASCII letters change, whatever the locale, so bytes of multibyte characters stay intact.
std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

}  // namespace marloven
