/*
 * Checks that a transfer log line reads back as written, and that the readable lines are picked
 * out of a whole log. The status letter comes first and the path last, which lets a path hold
 * spaces. The parser takes single spaces where the writer pads, and CRLF, LF or the end of the
 * text may end a line.
 */
#include "queue/transfer_log.h"

#include <gtest/gtest.h>

namespace {

TEST(TransferLog, LineReadsBackAsWritten) {
  const queue::TransferLogLine written{'Z', 52608, 38400, 3557, 2, "/files/my game v2.zip"};
  const std::string text = queue::Format_Transfer_Log_Line(written);
  EXPECT_EQ(text, "Z  52608 38400 bps 3557 cps   2 errors     0 1024 /files/my game v2.zip");
  const auto read = queue::Parse_Transfer_Log_Line(text + "\r\n");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->Status, 'Z');
  EXPECT_EQ(read->Bytes, 52608u);
  EXPECT_EQ(read->Speed, 38400u);
  EXPECT_EQ(read->Cps, 3557u);
  EXPECT_EQ(read->Errors, 2u);
  EXPECT_EQ(read->Path, "/files/my game v2.zip");
}

TEST(TransferLog, OtherTextIsNotALine) {
  // Too little text, no path, an empty path after the last space, a two-letter status, a byte
  // count that is no number, the units swapped, and a message of sz itself.
  for (const char* text : {"", "Z", "Z 1 2 bps 3 cps 0 errors 0 1024", "Z 1 2 bps 3 cps 0 errors 0 1024 ",
                           "ZZ 1 2 bps 3 cps 0 errors 0 1024 /a", "Z x 2 bps 3 cps 0 errors 0 1024 /a",
                           "Z 1 2 cps 3 bps 0 errors 0 1024 /a", "sz: cannot open /a"}) {
    EXPECT_FALSE(queue::Parse_Transfer_Log_Line(text).has_value()) << text;
  }
}

TEST(TransferLog, LogKeepsItsReadableLinesInOrder) {
  const std::string text = "Z 10 0 bps 1 cps 0 errors 0 1024 /a\n"
                           "garbage\n"
                           "L 5 0 bps 1 cps 0 errors 0 1024 /b\r\n"
                           "E 0 0 bps 0 cps 9 errors 0 1024 /c";  // cut off without a line end
  const auto lines = queue::Parse_Transfer_Log(text);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].Path, "/a");
  EXPECT_EQ(lines[1].Path, "/b");
  EXPECT_EQ(lines[2].Path, "/c");
  EXPECT_TRUE(queue::Was_Sent(lines[0].Status));
  EXPECT_FALSE(queue::Was_Sent(lines[1].Status));
  EXPECT_FALSE(queue::Was_Sent(lines[2].Status));
  EXPECT_FALSE(queue::Was_Sent('z'));  // a received file
}

}  // namespace
