// SPDX-License-Identifier: MIT
// A source reader with the line conventions of a DOS-style text stream.
#ifndef MARLOVEN_PLATFORM_INPUT_FILE_H_
#define MARLOVEN_PLATFORM_INPUT_FILE_H_

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_status.h"
#include "platform/file_system.h"

namespace marloven {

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

  /// Makes a line that holds a zero byte the end of what is read: the
  /// reads return false before it, with zero_byte() true. A file of zeros
  /// without line ends (a sparse one, say) is not read to its end for it.
  void StopAtZeroByte() { stop_at_zero_ = true; }

  /// True once reading stopped at a line holding a zero byte.
  bool zero_byte() const { return zero_byte_; }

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
  bool stop_at_zero_ = false;
  bool zero_byte_ = false;
  bool reading_ = false;  // open, with no error and no zero byte met
  bool refilled_ = false;  // since the last scan
  int64_t opened_access_time_ = 0;  // as the open found it
};

template <typename Scan>
bool InputFile::NextLine(std::string_view* line, Scan&& scan, bool* scanned) {
  if (reading_ && begin_ < end_) {
    // Taken before the scan, which cannot change them, so that they need
    // not be read again after it.
    const char* data = buffer_.get() + begin_;
    const size_t size = end_ - begin_;
    const bool may_hold_zero = stop_at_zero_ && nul_seen_;
    const size_t line_feed = scan(data, size, refilled_);
    refilled_ = false;
    if (line_feed < size) {
      if (may_hold_zero && std::memchr(data, '\0', line_feed) != nullptr) {
        zero_byte_ = true;
        reading_ = false;
        *scanned = false;
        return false;
      }
      const size_t length = line_feed - (line_feed > 0 && data[line_feed - 1] == '\r' ? 1 : 0);
      *line = std::string_view(data, length);
      begin_ += line_feed + 1;
      *scanned = true;
      return true;
    }
  }
  *scanned = false;
  return NextLine(line);
}

}  // namespace marloven

#endif  // MARLOVEN_PLATFORM_INPUT_FILE_H_
