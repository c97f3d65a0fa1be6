// SPDX-License-Identifier: MIT
// Files: status queries, a source reader with the line conventions of a
// DOS-style text stream, and a buffered output writer that ends lines in
// CR LF.
#ifndef MARLOVEN_PLATFORM_FILE_IO_H_
#define MARLOVEN_PLATFORM_FILE_IO_H_

#include <cstdint>
#include <cstring>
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

/// What the name of a temporary file beside a file named `base` repeats
/// of it: `base`, or a fixed word where `base` is so long that the
/// temporary file's name would pass the longest name a folder takes.
std::string TemporaryFileStem(const std::string& base);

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

  /// Like ReadLine, but *line shows the line where it stands in the read
  /// buffer, valid until the next read or Close().
  bool NextLine(std::string_view* line);

  /// Like NextLine, with `scan(data, size, fresh)` looking for the line's
  /// end: it returns the position of the first line feed in data[0, size),
  /// or size when there is none, and may note what it saw on the way.
  /// data[0, size) is what is left of the bytes read; `fresh` is true when
  /// the buffer was filled (or moved) since the last call, so that what a
  /// scan kept of those bytes no longer holds. When *scanned is false on
  /// return, the line did not come from one such scan (it did not end
  /// within the bytes read so far), and the caller scans it itself.
  template <typename Scan>
  bool NextLine(std::string_view* line, Scan&& scan, bool* scanned);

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
  bool refilled_ = false;  // since the last scan
  int64_t opened_access_time_ = 0;  // as the open found it
};

template <typename Scan>
bool InputFile::NextLine(std::string_view* line, Scan&& scan, bool* scanned) {
  if (fd_ >= 0 && !error_ && begin_ < end_) {
    const size_t size = end_ - begin_;
    const size_t line_feed =
        scan(static_cast<const char*>(buffer_.get() + begin_), size, refilled_);
    refilled_ = false;
    if (line_feed < size) {
      size_t length = line_feed;
      if (length > 0 && buffer_[begin_ + length - 1] == '\r') --length;
      *line = std::string_view(buffer_.get() + begin_, length);
      begin_ += line_feed + 1;
      *scanned = true;
      return true;
    }
  }
  *scanned = false;
  return NextLine(line);
}

/// A buffered output file. Every line feed written is stored as CR LF.
class OutputFile {
 public:
  /// Writes through `files`.
  explicit OutputFile(FileSystem& files = SystemFileSystem())
      : files_(files), buffer_(new char[kBufferSize]) {}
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

  /// Writes `text`, which holds no line feed, and a line end.
  void WriteTextLine(std::string_view text) {
    if (used_ + text.size() + 2 <= kBufferSize) {
      if (!text.empty()) std::memcpy(buffer_.get() + used_, text.data(), text.size());
      used_ += text.size();
      buffer_[used_++] = '\r';
      buffer_[used_++] = '\n';
      return;
    }
    Append(text.data(), text.size());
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
  // Writes `size` bytes to the file; sets the error flag when that fails.
  void WriteOut(const char* data, size_t size);

  static constexpr size_t kBufferSize = size_t{1} << 16;

  FileSystem& files_;
  int fd_ = -1;
  FileId id_;
  std::unique_ptr<char[]> buffer_;  // kBufferSize bytes while open
  size_t used_ = 0;
  bool error_ = false;
  std::string temporary_;
  std::string target_;
  int termination_slot_ = -1;
};

}  // namespace marloven

#endif  // MARLOVEN_PLATFORM_FILE_IO_H_
