// SPDX-License-Identifier: MIT
#include "syntax_check/rexx_check_report.h"

#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

namespace marloven {
namespace {

// The bytes the writer produces for `write`.
template <typename Write>
std::string Recorded(Write write) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  {
    CheckReportWriter writer(fds[1]);
    write(writer);
  }
  // read returns 0 only once no write end is open, so without this close the loop below would wait
  // forever. Nothing is read before the writer is done, so the records must fit in the pipe's
  // buffer.
  close(fds[1]);
  std::string bytes;
  char buffer[256];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
  close(fds[0]);
  return bytes;
}

TEST(CheckReportTest, RecordsArriveWholeInPiecesOfAnySize) {
  const std::string bytes = Recorded([](CheckReportWriter& w) {
    w.Message("Error 6 running \"x\", line 2: Unmatched\n");
    // The explicit length 10 keeps the bytes after the NUL.
    w.Message(std::string("zero\0byte\n", 10));
    w.Result(-6);
  });
  // The records take 44, 15 and 9 bytes, 68 in all, so with pieces of 3 the one at offset 42 holds
  // the first message's last two bytes and the second's tag.
  for (size_t piece : {size_t{1}, size_t{3}, bytes.size()}) {
    SCOPED_TRACE(piece);
    CheckReportReader reader;
    for (size_t at = 0; at < bytes.size(); at += piece) {
      // The result comes last and needs all its 9 bytes, so no end shows before the final piece is
      // in.
      EXPECT_FALSE(reader.ended());
      EXPECT_TRUE(reader.Feed(std::string_view(bytes).substr(at, piece)));
    }
    EXPECT_TRUE(reader.ended());
    EXPECT_FALSE(reader.report().accepted);
    EXPECT_EQ(reader.report().rc, -6);
    EXPECT_EQ(reader.report().messages,
              "Error 6 running \"x\", line 2: Unmatched\n" + std::string("zero\0byte\n", 10));
    EXPECT_EQ(reader.report().start_error, "");
  }
}

TEST(CheckReportTest, EndRecords) {
  CheckReportReader accepted;
  accepted.Feed(Recorded([](CheckReportWriter& w) { w.Accepted(); }));
  EXPECT_TRUE(accepted.ended());
  EXPECT_TRUE(accepted.report().accepted);

  CheckReportReader not_started;
  not_started.Feed(Recorded([](CheckReportWriter& w) { w.StartError("cannot load \"x\""); }));
  EXPECT_TRUE(not_started.ended());
  EXPECT_FALSE(not_started.report().accepted);
  EXPECT_EQ(not_started.report().start_error, "cannot load \"x\"");
}

TEST(CheckReportTest, CutOrMalformedRecordsEndNothing) {
  const std::string message = Recorded([](CheckReportWriter& w) { w.Message("text\n"); });
  CheckReportReader cut;
  // 9 of the record's 10 bytes: the reader waits for more, and an incomplete record does not count
  // as malformed.
  EXPECT_TRUE(cut.Feed(message.substr(0, message.size() - 1)));
  EXPECT_FALSE(cut.ended());
  EXPECT_EQ(cut.report().messages, "");

  CheckReportReader malformed;
  EXPECT_FALSE(malformed.Feed("?"));
  // Once broken, the reader drops even a well-formed record.
  EXPECT_FALSE(malformed.Feed(Recorded([](CheckReportWriter& w) { w.Accepted(); })));
  EXPECT_FALSE(malformed.ended());
}

}  // namespace
}  // namespace marloven
