// SPDX-License-Identifier: MIT
// A file's identity from its stat record, for the POSIX file code.
#ifndef MARLOVEN_PLATFORM_STAT_ID_POSIX_H_
#define MARLOVEN_PLATFORM_STAT_ID_POSIX_H_

#include <sys/stat.h>

#include <cstdint>

#include "platform/file_status.h"

namespace marloven {

inline FileId IdOf(const struct stat& st) {
  FileId id;
  id.device = static_cast<uint64_t>(st.st_dev);
  id.inode = static_cast<uint64_t>(st.st_ino);
  id.valid = true;
  return id;
}

}  // namespace marloven

#endif  // MARLOVEN_PLATFORM_STAT_ID_POSIX_H_
