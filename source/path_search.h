// SPDX-License-Identifier: MIT
// Locating source files along the MARLOVEN and INCLUDE path lists.
#ifndef MARLOVEN_SOURCE_PATH_SEARCH_H_
#define MARLOVEN_SOURCE_PATH_SEARCH_H_

#include <string>
#include <string_view>
#include <vector>

namespace marloven {

/// The two path lists searched for source files, in the order searched.
struct SearchPaths {
  std::string marloven;  // value of MARLOVEN
  std::string include;   // value of INCLUDE
};

/// Splits a path list at ';' and ':', skipping empty entries.
std::vector<std::string_view> SplitPathList(std::string_view list);

/// Joins a directory and a relative name with one "/".
std::string JoinPath(std::string_view directory, std::string_view name);

/// The path to open for source `name`: the name itself when it is an
/// existing file (not a directory); else, for a relative name, DIR/name for
/// the first directory of MARLOVEN, then of INCLUDE, where that is an
/// existing file; else, for a relative name and a non-empty `beside` (the
/// folder of the file that includes it), beside/name where that is an
/// existing file; else the name unchanged. An empty name is never found.
/// When `output` (the output's name after its links) is given, a name that
/// leads to it counts as an existing file even before the output is there,
/// so that an include of it is found, and refused, where it will be.
std::string FindSourceFile(std::string_view name, const SearchPaths& paths,
                           std::string_view beside = {}, const std::string& output = {});

/// The folder part of `path`, up to its last "/" (kept, as in "lib/"), or
/// an empty text when it has none.
std::string_view FolderOf(std::string_view path);

/// The text after the last "\" or "/" of `path` (all of it when it has
/// neither).
std::string_view BaseName(std::string_view path);

/// `text` with the ASCII letters a-z made upper case.
std::string UpperCase(std::string_view text);

}  // namespace marloven

#endif  // MARLOVEN_SOURCE_PATH_SEARCH_H_
