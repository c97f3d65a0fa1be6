// SPDX-License-Identifier: MIT
// Files: status queries, a source reader with the line conventions of a
// DOS-style text stream, and a buffered output writer that ends lines in
// CR LF.
#ifndef MARLOVEN_PLATFORM_FILE_IO_H_
#define MARLOVEN_PLATFORM_FILE_IO_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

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

/// The name a write to `path` reaches: `path` itself, or, while the name
/// is a symbolic link, the name it points to (relative to the link's
/// folder). Returns false with *error_number set when the chain does not
/// end (or a link cannot be read).
bool FollowSymbolicLinks(const std::string& path, std::string* target, int* error_number);

/// True when `name`, after its links, is the entry `target` (a name that is
/// no symbolic link) of the same folder, whether or not a file stands there
/// yet.
bool NamesTheSameEntry(const std::string& name, const std::string& target);

/// True when this process may write to the existing file `path`.
bool CanWriteFile(const std::string& path);

/// The platform's text for error number `error_number`.
std::string ErrorText(int error_number);

/// The platform's text for signal number `signal_number`.
std::string SignalText(int signal_number);

/// The value of environment variable `name`; *present tells whether it is set.
std::string GetEnvironment(const char* name, bool* present);

/// `path` made absolute against the current directory (no links resolved).
std::string MakeAbsolutePath(const std::string& path);

/// Reads a source file line by line as a text stream does: CR LF is read as
/// LF, a lone CR is an ordinary character, and a Ctrl-Z that is the very
/// last byte of the file is not read. Lines are returned whole.
class InputFile {
 public:
  /// Reads through `files`.
  explicit InputFile(FileSystem& files = SystemFileSystem()) : files_(files) {}
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() { Close(); }

  /// Opens `path`. Only regular files are accepted, so that a FIFO or a
  /// device can never block the run. On failure returns false and fills
  /// *error with the platform's text of the reason.
  bool Open(const std::string& path, std::string* error);

  /// Reads the next line into *line without its line end. Returns false at
  /// the end of the file or on a read error (see error()).
  bool ReadLine(std::string* line);

  /// True once a read has failed.
  bool error() const { return error_; }

  /// False while no byte read so far is a zero byte, so that lines need not
  /// be searched for one.
  bool may_hold_nul() const { return nul_seen_; }

  FileId id() const { return id_; }

  /// Fills *seconds with the last-access time (the last-write time where
  /// the file system records no access time). On failure returns false and
  /// fills *error.
  bool AccessTime(int64_t* seconds, std::string* error) const;

  void Close();

 private:
  bool Fill();

  FileSystem& files_;
  int fd_ = -1;
  FileId id_;
  // Sized to the file, up to a limit, and doubled for a longer line; its
  // bytes are only ever read after a read() filled them.
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool eof_ = false;
  bool error_ = false;
  bool nul_seen_ = false;
};

/// A buffered output file. Every line feed written is stored as CR LF.
class OutputFile {
 public:
  /// Writes through `files`.
  explicit OutputFile(FileSystem& files = SystemFileSystem()) : files_(files) {}
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  /// Creates or empties `path`. On failure returns false and fills *error.
  bool Open(const std::string& path, std::string* error);

  /// Creates a new temporary file in the folder of `target` (a name that is
  /// no symbolic link), to be moved onto `target` by MoveIntoPlace. When
  /// `replaced` (the status of `target`) exists, the new file gets its
  /// permissions and, where this process may set them, its owner and
  /// group; otherwise those of a newly created file. Until the file is
  /// moved or removed, a signal that ends the process removes it. On
  /// failure returns false and fills *error.
  bool OpenTemporary(const std::string& target, const FileStatus& replaced, std::string* error);

  /// Closes the temporary file if still open (see Close) and renames it to
  /// its target, replacing whatever has that name. On failure the file is
  /// removed, and *error filled.
  bool MoveIntoPlace(std::string* error);

  /// Closes and removes the temporary file.
  void RemoveTemporary();

  /// The temporary file's name; empty when there is none.
  const std::string& temporary_path() const { return temporary_; }

  /// Writes `text`, each line feed as CR LF.
  void Write(std::string_view text);

  /// Writes `text` and a line end.
  void WriteLine(std::string_view text) {
    Write(text);
    Append("\r\n", 2);
  }

  /// Writes the buffer to the file; returns false (and sets the error flag)
  /// when that fails.
  bool Flush();

  /// Flushes and closes the file; returns false when either fails.
  bool Close();

  /// True once a write has failed.
  bool error() const { return error_; }

  FileId id() const { return id_; }
  bool is_open() const { return fd_ >= 0; }

 private:
  void Append(const char* data, size_t size);

  FileSystem& files_;
  int fd_ = -1;
  FileId id_;
  std::string buffer_;
  bool error_ = false;
  std::string temporary_;
  std::string target_;
  int termination_slot_ = -1;
};

}  // namespace marloven

#endif  // MARLOVEN_PLATFORM_FILE_IO_H_
