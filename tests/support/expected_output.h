// SPDX-License-Identifier: MIT
// What whole runs of the tests' fixtures write, for byte-for-byte
// comparisons, and the count of open descriptors that shows a run closed
// every file it opened.
#ifndef MARLOVEN_TESTS_SUPPORT_EXPECTED_OUTPUT_H_
#define MARLOVEN_TESTS_SUPPORT_EXPECTED_OUTPUT_H_

#include <dirent.h>

#include <string>

#include "defines/version.h"

namespace marloven {

/// The stamp of every time shown under SOURCE_DATE_EPOCH=1000000000.
inline constexpr const char* kStamp = "Sun Sep 09 2001 01:46:40AM";

/// The header comment of an output, its names as shown (upper case).
inline std::string Header(const std::string& source, const std::string& destination = "OUT.CMD") {
  return "/*\r\n * MARLOVEN VERSION: " + std::string(kProgramVersion) +
         "\r\n * BUILT AT        : " + kStamp + "\r\n * SOURCE          : " + source +
         "\r\n * DESTINATION     : " + destination + "\r\n */\r\n\r\n";
}

/// The START FILE marker of the file shown as `path`.
inline std::string StartMarker(const std::string& path) {
  return "/* @ START FILE: " + path + " (" + kStamp + ") */\r\n";
}

/// The END FILE marker of the file shown as `path`, after `lines` lines.
inline std::string EndMarker(const std::string& path, long lines) {
  return "/* @ END   FILE: " + path + " (processed " + std::to_string(lines) + " lines) */\r\n";
}

/// The number of open file descriptors of this process.
inline int OpenFileCount() {
  int count = 0;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(dir);
  return count;
}

}  // namespace marloven

#endif  // MARLOVEN_TESTS_SUPPORT_EXPECTED_OUTPUT_H_
