// SPDX-License-Identifier: MIT
// The records in which a check's child process tells its parent what the
// interpreter made of the program. Both the forked Regina child and the
// ooRexx helper program write them, to a pipe the parent reads.
#ifndef MARLOVEN_SYNTAX_CHECK_REXX_CHECK_REPORT_H_
#define MARLOVEN_SYNTAX_CHECK_REXX_CHECK_REPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace marloven {

/// Exit status of a child that has sent its last record.
inline constexpr int kCheckChildReported = 0;
/// Exit status of a child that could not report (the pipe is gone, or its
/// set-up failed before the interpreter was called).
inline constexpr int kCheckChildFailed = 3;
/// Exit status of a child that ran out of memory: the parent takes it for
/// its own out-of-memory error.
inline constexpr int kCheckChildOutOfMemory = 4;

/// Writes the records to one descriptor. A write that fails means the
/// parent is gone, so there is no one left to report to: the process ends
/// at once with kCheckChildFailed.
class CheckReportWriter {
 public:
  explicit CheckReportWriter(int fd) : fd_(fd) {}

  /// A text the interpreter printed (one line, with its line feed).
  void Message(std::string_view text);
  /// The whole program was tokenised and no clause has run.
  void Accepted();
  /// The interpreter's result for a program it did not accept.
  void Result(int64_t rc);
  /// The interpreter could not be started at all; `reason` says why.
  void StartError(std::string_view reason);

 private:
  void WriteAll(const void* data, size_t size);
  void Text(char tag, std::string_view text);

  int fd_;
};

/// What the records of a check said.
struct CheckReport {
  bool ended = false;      // an end record came: accepted, a result or a start error
  bool accepted = false;
  int64_t rc = 0;          // with !accepted and no start error
  std::string messages;    // every Message, in order
  std::string start_error;
};

/// Decodes records as they arrive, in pieces of any size.
class CheckReportReader {
 public:
  /// Takes the next bytes read from the pipe. Returns false once the
  /// records are malformed (the rest is then ignored).
  bool Feed(std::string_view bytes);
  /// Whether an end record has been decoded.
  bool ended() const { return report_.ended; }
  const CheckReport& report() const { return report_; }

 private:
  bool DecodeOne();

  std::string pending_;
  CheckReport report_;
  bool broken_ = false;
};

}  // namespace marloven

#endif  // MARLOVEN_SYNTAX_CHECK_REXX_CHECK_REPORT_H_
