// SPDX-License-Identifier: MIT

#include "platform/file_status.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/stat_id_posix.h"

namespace marloven {

// Answers what a path names by asking the kernel, and keeps nothing between calls, so an answer
// may be outdated once it is used. StatFile and StatPath follow links, while FollowSymbolicLinks
// walks them one at a time to find the final name. NamesTheSameEntry builds on that walk, then
// splits both names and compares their folders by identity.
void SplitPath(const std::string& path, std::string* folder, std::string* base) {
  const size_t slash = path.rfind('/');
  *folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  *base = slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TemporaryFileStem(const std::string& base) {
  return base.size() > 200 ? std::string("marloven") : base;
}

FileStatus StatFile(const std::string& path) {
  FileStatus status;
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0) return status;
  status.exists = true;
  status.regular = S_ISREG(st.st_mode);
  status.directory = S_ISDIR(st.st_mode);
  status.id = IdOf(st);
  status.mode = static_cast<unsigned>(st.st_mode & 07777);
  status.owner = static_cast<unsigned>(st.st_uid);
  status.group = static_cast<unsigned>(st.st_gid);
  return status;
}

FileId IdOfDescriptor(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return FileId();
  return IdOf(st);
}

bool FollowSymbolicLinks(const std::string& path, std::string* target, int* error_number) {
  constexpr int kMaxLinks = 40;  // as the kernel follows them
  std::string name = path;
  // Forty-one rounds, so that after the fortieth link the last round can still find the chain
  // ended.
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat st;
    // A missing name ends the chain too, so a dangling link yields the name a write would create.
    if (lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *target = name;
      return true;
    }
    // One byte more than the link's reported length, so that a full buffer shows the text may be
    // cut: with a size of 10, a length of 11 is refused.
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t length = readlink(name.c_str(), link.data(), link.size());
    if (length < 0 || static_cast<size_t>(length) >= link.size()) {
      *error_number = length < 0 ? errno : ENAMETOOLONG;
      return false;
    }
    link.resize(static_cast<size_t>(length));
    const size_t slash = name.rfind('/');
    // A relative link counts from its own folder: a/b/l pointing to ../c becomes a/b/../c.
    name = (!link.empty() && link.front() == '/') || slash == std::string::npos
               ? link
               : name.substr(0, slash + 1) + link;
  }
  *error_number = ELOOP;
  return false;
}

bool NamesTheSameEntry(const std::string& name, const std::string& target) {
  std::string resolved;
  int ignored;
  if (target.empty() || !FollowSymbolicLinks(name, &resolved, &ignored)) return false;
  std::string folder, base, target_folder, target_base;
  SplitPath(resolved, &folder, &base);
  SplitPath(target, &target_folder, &target_base);
  // The folders are looked at only for names that end alike.
  if (base != target_base || base.empty()) return false;
  // Compared by device and inode, so different spellings of one folder match; a missing folder has
  // no valid id and matches nothing.
  FileStatus a = StatFile(folder.empty() ? "." : folder);
  FileStatus b = StatFile(target_folder.empty() ? "." : target_folder);
  return a.id.SameFileAs(b.id);
}

bool CanWriteFile(const std::string& path) { return access(path.c_str(), W_OK) == 0; }

PathKind StatPath(const std::string& path, FileId* id) {
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0) return PathKind::kMissing;
  if (id) *id = IdOf(st);
  return S_ISDIR(st.st_mode) ? PathKind::kDirectory : PathKind::kOther;
}

}  // namespace marloven
