// SPDX-License-Identifier: MIT
#include "syntax_check/rexx_check_report.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace marloven {
namespace {

// A tag byte, then the payload.
constexpr char kRecordMessage = 'M';     // uint32 length, then that many bytes
constexpr char kRecordAccepted = 'A';    // no payload
constexpr char kRecordResult = 'R';      // int64: the interpreter's result
constexpr char kRecordStartError = 'S';  // uint32 length, then that many bytes

}  // namespace

void CheckReportWriter::WriteAll(const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(fd_, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) _exit(kCheckChildFailed);
    p += n;
    size -= static_cast<size_t>(n);
  }
}

void CheckReportWriter::Text(char tag, std::string_view text) {
  // A single text never comes near 4 GiB; clip rather than mis-frame.
  uint32_t length = text.size() > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(text.size());
  char head[1 + sizeof length];
  head[0] = tag;
  std::memcpy(head + 1, &length, sizeof length);
  WriteAll(head, sizeof head);
  WriteAll(text.data(), length);
}

void CheckReportWriter::Message(std::string_view text) { Text(kRecordMessage, text); }

void CheckReportWriter::Accepted() { WriteAll(&kRecordAccepted, 1); }

void CheckReportWriter::Result(int64_t rc) {
  char record[1 + sizeof rc];
  record[0] = kRecordResult;
  std::memcpy(record + 1, &rc, sizeof rc);
  WriteAll(record, sizeof record);
}

void CheckReportWriter::StartError(std::string_view reason) { Text(kRecordStartError, reason); }

bool CheckReportReader::Feed(std::string_view bytes) {
  if (broken_) return false;
  pending_.append(bytes);
  while (!pending_.empty() && !broken_) {
    if (!DecodeOne()) break;
  }
  return !broken_;
}

// Decodes the first record of pending_ when it is complete; returns whether
// one was taken.
bool CheckReportReader::DecodeOne() {
  const char tag = pending_[0];
  size_t size = 1;
  if (tag == kRecordMessage || tag == kRecordStartError) {
    uint32_t length = 0;
    if (pending_.size() < 1 + sizeof length) return false;
    std::memcpy(&length, pending_.data() + 1, sizeof length);
    size += sizeof length;
    if (pending_.size() - size < length) return false;
    std::string text = pending_.substr(size, length);
    size += length;
    if (tag == kRecordMessage) {
      report_.messages += text;
    } else {
      report_.start_error = std::move(text);
      report_.ended = true;
    }
  } else if (tag == kRecordAccepted) {
    report_.accepted = true;
    report_.ended = true;
  } else if (tag == kRecordResult) {
    int64_t rc = 0;
    if (pending_.size() < 1 + sizeof rc) return false;
    std::memcpy(&rc, pending_.data() + 1, sizeof rc);
    size += sizeof rc;
    if (!report_.accepted) report_.rc = rc;
    report_.ended = true;
  } else {
    broken_ = true;
    return false;
  }
  pending_.erase(0, size);
  return true;
}

}  // namespace marloven
