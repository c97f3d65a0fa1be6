// SPDX-License-Identifier: MIT
// A buffered output writer that ends lines in CR LF, writing to a
// temporary file that is moved onto its target when done.
#ifndef MARLOVEN_PLATFORM_OUTPUT_FILE_H_
#define MARLOVEN_PLATFORM_OUTPUT_FILE_H_

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/replacing_file.h"
#include "platform/file_status.h"
#include "platform/file_system.h"

namespace marloven {

/// A buffered output file. Every line feed written is stored as CR LF.
class OutputFile {
 public:
  /// Writes through `files`.
  explicit OutputFile(FileSystem& files = SystemFileSystem())
      : files_(files), file_(files), buffer_(new char[kBufferSize]) {}
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  /// Creates a new temporary file in the folder of `target` (a name that is
  /// no symbolic link), to be moved onto `target` by MoveIntoPlace, as
  /// platform/replacing_file.h describes (`replaced` is the status of
  /// `target`). On failure returns false and fills *error.
  bool OpenTemporary(const std::string& target, const FileStatus& replaced, std::string* error);

  /// Closes the temporary file if still open (see Close), flushes it to the
  /// disk and renames it to its target, replacing whatever has that name.
  /// On failure the file is removed, and *error filled.
  bool MoveIntoPlace(std::string* error) {
    Close();
    return file_.MoveIntoPlace(error);
  }

  /// Starts writing the flushed content to the disk while the run goes on,
  /// so that MoveIntoPlace waits for less.
  void StartWriteBack() { file_.StartWriteBack(); }

  /// Closes and removes the temporary file.
  void RemoveTemporary() {
    Close();
    file_.Remove();
  }

  /// The temporary file's name; empty when there is none.
  const std::string& temporary_path() const { return file_.path(); }

  /// A descriptor open for reading on the temporary file, from the time it
  /// is made until it is moved or removed (also once Close has closed the
  /// one written through), or -1: what this run wrote, whatever name the
  /// file has or whatever file its name comes to lead to.
  int content_descriptor() const { return file_.content_fd(); }

  /// Writes `text`, each line feed as CR LF.
  void Write(std::string_view text);

  /// Writes `text` and a line end.
  void WriteLine(std::string_view text) {
    Write(text);
    Append("\r\n", 2);
  }

  /// Writes `text`, which holds no line feed, and a line end.
  void WriteTextLine(std::string_view text) {
    const size_t used = used_;
    if (used + text.size() + 2 <= kBufferSize) {
      char* at = buffer_.get() + used;
      CopyText(at, text.data(), text.size());
      std::memcpy(at + text.size(), "\r\n", 2);
      used_ = used + text.size() + 2;
      return;
    }
    Append(text.data(), text.size());
    Append("\r\n", 2);
  }

  /// The free part of the buffer, where a line may be put in place before
  /// EndLineInRoom: *size bytes, less the two of its line end.
  char* LineRoom(size_t* size) {
    const size_t free = kBufferSize - used_;
    *size = free > 2 ? free - 2 : 0;
    return buffer_.get() + used_;
  }

  /// Ends the line of `size` bytes (at most what LineRoom gave) put at the
  /// place LineRoom gave, as WriteTextLine would have written it.
  void EndLineInRoom(size_t size) {
    std::memcpy(buffer_.get() + used_ + size, "\r\n", 2);
    used_ += size + 2;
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
  // Copies `size` bytes from `from` to `to`: those of a line of 8 to 64
  // bytes, as most are, in a few moves of 8 or 16 bytes that may overlap,
  // without a call.
  static void CopyText(char* to, const char* from, size_t size) {
    if (size - 8 <= 64 - 8) {
      if (size < 16) {
        std::memcpy(to, from, 8);
        std::memcpy(to + size - 8, from + size - 8, 8);
        return;
      }
      std::memcpy(to, from, 16);
      std::memcpy(to + size - 16, from + size - 16, 16);
      if (size > 32) {
        std::memcpy(to + 16, from + 16, 16);
        std::memcpy(to + size - 32, from + size - 32, 16);
      }
      return;
    }
    if (size != 0) std::memcpy(to, from, size);
  }

  void Append(const char* data, size_t size);
  // Writes `size` bytes to the file; sets the error flag when that fails.
  void WriteOut(const char* data, size_t size);

  static constexpr size_t kBufferSize = size_t{1} << 16;

  FileSystem& files_;
  ReplacingFile file_;
  int fd_ = -1;  // file_'s, while open
  FileId id_;
  std::unique_ptr<char[]> buffer_;  // kBufferSize bytes while open
  size_t used_ = 0;
  bool error_ = false;
};

}  // namespace marloven

#endif  // MARLOVEN_PLATFORM_OUTPUT_FILE_H_
