// SPDX-License-Identifier: MIT
// What a path names: a file's identity and status, where its links lead,
// and the name of a temporary file beside it.
#ifndef MARLOVEN_PLATFORM_FILE_STATUS_H_
#define MARLOVEN_PLATFORM_FILE_STATUS_H_

#include <cstdint>
#include <string>

namespace marloven {

/// Identity of a file on this system (device and inode).
struct FileId {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool valid = false;
  bool SameFileAs(const FileId& other) const {
    return valid && other.valid && device == other.device && inode == other.inode;
  }
};

enum class PathKind { kMissing, kDirectory, kOther };

/// Returns what `path` names (following links) and, when it exists, fills
/// *id with its identity.
PathKind StatPath(const std::string& path, FileId* id);

/// What a path names, after symbolic links.
struct FileStatus {
  bool exists = false;
  bool regular = false;
  bool directory = false;
  FileId id;
  unsigned mode = 0;  // permission bits, set-id and sticky bits
  unsigned owner = 0;
  unsigned group = 0;
};

/// The status of `path`, following links.
FileStatus StatFile(const std::string& path);

/// The identity of the file open on descriptor `fd`; not valid when the
/// descriptor is closed.
FileId IdOfDescriptor(int fd);

/// The name a write to `path` reaches: `path` itself, or, while the name
/// is a symbolic link, the name it points to (relative to the link's
/// folder). Returns false with *error_number set when the chain does not
/// end (or a link cannot be read).
bool FollowSymbolicLinks(const std::string& path, std::string* target, int* error_number);

/// True when `name`, after its links, is the entry `target` (a name that is
/// no symbolic link) of the same folder, whether or not a file stands there
/// yet.
bool NamesTheSameEntry(const std::string& name, const std::string& target);

/// What the name of a temporary file beside a file named `base` repeats
/// of it: `base`, or a fixed word where `base` is so long that the
/// temporary file's name would pass the longest name a folder takes.
std::string TemporaryFileStem(const std::string& base);

/// The folder part of `path` ("" for a bare name, else ending in '/') and
/// the rest.
void SplitPath(const std::string& path, std::string* folder, std::string* base);

/// True when this process may write to the existing file `path`.
bool CanWriteFile(const std::string& path);

}  // namespace marloven

#endif  // MARLOVEN_PLATFORM_FILE_STATUS_H_
