#include "queue/transfer_log.h"

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(TransferLog, LineReadsBackAsWritten) {
  const queue::TransferLogLine written{'Z', 52608, 38400, 3557, 2, queue::Path_And_Serial("/files/my game v2.zip")};
  const std::string text = queue::Format_Transfer_Log_Line(written);
  EXPECT_EQ(text, "Z  52608 38400 bps 3557 cps   2 errors     0 1024 /files/my game v2.zip -1");
  const auto read = queue::Parse_Transfer_Log_Line(text + "\r\n");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->Status, 'Z');
  EXPECT_EQ(read->Bytes, 52608u);
  EXPECT_EQ(read->Speed, 38400u);
  EXPECT_EQ(read->Cps, 3557u);
  EXPECT_EQ(read->Errors, 2u);
  EXPECT_EQ(read->Rest, "/files/my game v2.zip -1");
  EXPECT_EQ(read->BlockSize, 1024u);

  queue::TransferLogLine bigger = written;
  bigger.BlockSize = 8192;
  EXPECT_EQ(queue::Format_Transfer_Log_Line(bigger),
            "Z  52608 38400 bps 3557 cps   2 errors     0 8192 /files/my game v2.zip -1");
  EXPECT_EQ(queue::Parse_Transfer_Log_Line(queue::Format_Transfer_Log_Line(bigger))->BlockSize, 8192u);
}

TEST(TransferLog, OtherTextIsNotALine) {
  for (const char* text : {"", "Z", "Z 1 2 bps 3 cps 0 errors 0 1024", "Z 1 2 bps 3 cps 0 errors 0 1024 ",
                           "ZZ 1 2 bps 3 cps 0 errors 0 1024 /a", "Z x 2 bps 3 cps 0 errors 0 1024 /a",
                           "Z 1 2 cps 3 bps 0 errors 0 1024 /a", "1 1 2 bps 3 cps 0 errors 0 1024 /a",
                           "sz: cannot open /a"}) {
    EXPECT_FALSE(queue::Parse_Transfer_Log_Line(text).has_value()) << text;
  }
}

TEST(TransferLog, LogKeepsItsReadableLinesInOrder) {
  const std::string text = "Z 10 0 bps 1 cps 0 errors 0 1024 /a\n"
                           "garbage\n"
                           "L 5 0 bps 1 cps 0 errors 0 1024 /b -1\r\n"
                           "E 0 0 bps 0 cps 9 errors 0 1024 /c";  // cut off without a line end
  const auto lines = queue::Parse_Transfer_Log(text);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].Rest, "/a");
  EXPECT_EQ(lines[1].Rest, "/b -1");
  EXPECT_EQ(lines[2].Rest, "/c");

  // A DOS end-of-file mark and a block's unwritten rest after the last line.
  const auto ended = queue::Parse_Transfer_Log("Z 10 0 bps 1 cps 0 errors 0 1024 /a -1\r\n\x1a" + std::string(100, '\0'));
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].Rest, "/a -1");
}

// Lines as DSZ-compatible drivers write them, read against the files a door gave its
// driver: which file each names and what it says of it.
TEST(TransferLog, RealDriverLinesNameTheirFileAndResult) {
  const std::map<std::string, std::uint64_t> sizes = {
      {"/srv/files/FILE.ZIP", 57200}, {"/srv/files/my game v2.zip", 300}, {"/srv/files/DISK", 10},
      {"/srv/files/DISK 2", 20},      {"/srv/a/SAME.TXT", 5},             {"/srv/b/SAME.TXT", 6},
      {"/srv/files/EMPTY.TXT", 0},    {"/srv/files/GONE.ZIP", 9},         {"/srv/files/two  blanks.zip", 7},
      {"/srv/files/OLD -1", 8},       {"/srv/files/PART 12345", 9},       {"/srv/" + std::string(4000, 'x'), 4}};
  std::vector<std::string> given;
  for (const auto& [path, size] : sizes) given.push_back(path);
  given.push_back("/srv/files/FILE.ZIP");  // queued twice: still one file

  const struct {
    const char* Line;
    const char* Says;  // "Sent PATH", "Skipped PATH", "NotSent PATH" or "ignored"
  } cases[] = {
      {"z  57200 115200 bps 24691 cps   0 errors     0 1024 /srv/files/FILE.ZIP -1", "Sent /srv/files/FILE.ZIP"},
      {"Z  57200 115200 bps 24691 cps   0 errors     0 1024 /srv/files/FILE.ZIP -1", "Sent /srv/files/FILE.ZIP"},
      {"Z  57200 38400 bps 3557 cps 0 errors 0 1024 /srv/files/FILE.ZIP 0", "Sent /srv/files/FILE.ZIP"},
      {"x\t57200\t115200 bps\t24691 cps\t0 errors\t0\t1024 /srv/files/FILE.ZIP 12345", "Sent /srv/files/FILE.ZIP"},
      {"Z  57200 38400 bps 3557 cps 0 errors 0 1024 /srv/files/FILE.ZIP", "Sent /srv/files/FILE.ZIP"},
      {"S  57200 38400 bps 3557 cps 0 errors 0 1024 /srv/files/FILE.ZIP -1", "Sent /srv/files/FILE.ZIP"},
      {"Z    300 38400 bps 3557 cps 0 errors 0 1024 /srv/files/my game v2.zip -1", "Sent /srv/files/my game v2.zip"},
      {"Z      7 38400 bps 3557 cps 0 errors 0 1024 /srv/files/two  blanks.zip -1", "Sent /srv/files/two  blanks.zip"},
      {"Z      7 38400 bps 3557 cps 0 errors 0 1024 two  blanks.zip 0", "Sent /srv/files/two  blanks.zip"},
      {"Z  57200 38400 bps 3557 cps 0 errors 0 1024 /srv/files/FILE.ZIP\t-1", "Sent /srv/files/FILE.ZIP"},
      // Paths that end in what looks like a serial number.
      {"Z     20 38400 bps 3557 cps 0 errors 0 1024 /srv/files/DISK 2 -1", "Sent /srv/files/DISK 2"},
      {"Z     10 38400 bps 3557 cps 0 errors 0 1024 /srv/files/DISK 7", "Sent /srv/files/DISK"},
      {"Z      8 38400 bps 3557 cps 0 errors 0 1024 /srv/files/OLD -1 -1", "Sent /srv/files/OLD -1"},
      {"Z      8 38400 bps 3557 cps 0 errors 0 1024 /srv/files/OLD -1", "Sent /srv/files/OLD -1"},
      {"Z      8 38400 bps 3557 cps 0 errors 0 1024 OLD -1 0", "Sent /srv/files/OLD -1"},
      {"Z      9 38400 bps 3557 cps 0 errors 0 1024 /srv/files/PART 12345 -1", "Sent /srv/files/PART 12345"},
      {"Z      9 38400 bps 3557 cps 0 errors 0 1024 /srv/files/PART 12345", "Sent /srv/files/PART 12345"},
      // "DISK" with serial number 2, or "DISK 2" without one: one line alone does not say
      // (Serial_Form_Of's test has the logs that do), and a wrong guess loses a file.
      {"Z     20 38400 bps 3557 cps 0 errors 0 1024 /srv/files/DISK 2", "ignored"},
      // Drivers that log names only: a name of one file, never one that two files share.
      {"z  57200 38400 bps 3557 cps 0 errors 0 1024 FILE.ZIP", "Sent /srv/files/FILE.ZIP"},
      {"z  57200 38400 bps 3557 cps 0 errors 0 1024 FILE.ZIP -1", "Sent /srv/files/FILE.ZIP"},
      {"z    300 38400 bps 3557 cps 0 errors 0 1024 my game v2.zip 12345", "Sent /srv/files/my game v2.zip"},
      {"Z      5 38400 bps 3557 cps 0 errors 0 1024 SAME.TXT -1", "ignored"},
      {"Z      5 38400 bps 3557 cps 0 errors 0 1024 /srv/a/SAME.TXT -1", "Sent /srv/a/SAME.TXT"},
      {"Z  57200 38400 bps 3557 cps 0 errors 0 1024 /srv/other/FILE.ZIP -1", "ignored"},
      {"Z  57200 38400 bps 3557 cps 0 errors 0 1024  /srv/files/FILE.ZIP -1", "ignored"},
      // Not sent: errors, a lost line, 0 bytes of a file that is not empty.
      {"E      0 38400 bps    0 cps   1 errors     0 1024 /srv/files/FILE.ZIP -1", "NotSent /srv/files/FILE.ZIP"},
      {"e   4096 38400 bps  300 cps   1 errors     0 1024 /srv/files/FILE.ZIP -1", "NotSent /srv/files/FILE.ZIP"},
      {"L  51200 38400 bps 3557 cps   0 errors     0 1024 /srv/files/FILE.ZIP -1", "NotSent /srv/files/FILE.ZIP"},
      {"l  51200 38400 bps 3557 cps   0 errors     0 1024 FILE.ZIP", "NotSent /srv/files/FILE.ZIP"},
      {"Z      0 38400 bps    0 cps   0 errors     0 1024 /srv/files/FILE.ZIP -1", "NotSent /srv/files/FILE.ZIP"},
      {"z      0 38400 bps    0 cps   0 errors     0 1024 /srv/files/EMPTY.TXT -1", "Sent /srv/files/EMPTY.TXT"},
      {"Z      0 38400 bps    0 cps   0 errors     0 1024 /srv/files/GONE.ZIP -1", "Sent /srv/files/GONE.ZIP"},
      // The caller's receiver refused it; an upper-case S is a protocol's letter.
      {"s      0 38400 bps    0 cps   0 errors     0 1024 /srv/files/FILE.ZIP -1", "Skipped /srv/files/FILE.ZIP"},
      {"s      0 38400 bps    0 cps   0 errors     0 1024 my game v2.zip", "Skipped /srv/files/my game v2.zip"},
  };
  std::vector<std::string> lines;
  for (const auto& c : cases) lines.push_back(c.Line);
  lines.push_back("Z      4 38400 bps 3557 cps 0 errors 0 1024 /srv/" + std::string(4000, 'x') + " 0");
  const std::string longPath = "Sent /srv/" + std::string(4000, 'x');
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& text = lines[i];
    const std::string expected = i < std::size(cases) ? cases[i].Says : longPath;
    const auto line = queue::Parse_Transfer_Log_Line(text);
    ASSERT_TRUE(line.has_value()) << text;
    std::string says = "ignored";
    if (const auto file = queue::Named_File(line->Rest, given)) {
      const std::string& path = given[*file];
      // GONE.ZIP is no longer on disk: its size is unknown.
      const auto size = path.ends_with("GONE.ZIP") ? std::nullopt : std::optional(sizes.at(path));
      const queue::FileResult result = queue::Result_Of(*line, size);
      says = (result == queue::FileResult::Sent      ? "Sent "
              : result == queue::FileResult::Skipped ? "Skipped "
                                                     : "NotSent ") +
             path;
    }
    EXPECT_EQ(says, expected) << text;
  }
}

// A driver writes its own serial number on every line, so a whole log tells "/f/DISK 2"
// (DISK, serial number 2) from "/f/DISK 2" (no serial number) when both files were given.
TEST(TransferLog, LogsFormDecidesAPathEndingInANumber) {
  const std::vector<std::string> given = {"/f/DISK", "/f/DISK 2", "/f/OTHER", "/f/OTHER 7"};
  const char Letters[] = "D2O7";
  const struct {
    const char* Log;
    queue::SerialForm Form;
    const char* Names;  // the file each line names, a letter a line from Letters, - for none
  } cases[] = {
      {"Z 1 0 bps 1 cps 0 errors 0 1024 /f/DISK 2\r\nZ 1 0 bps 1 cps 0 errors 0 1024 /f/DISK 2 2\r\n",
       queue::SerialForm::Written, "D2"},
      {"z 1 0 bps 1 cps 0 errors 0 1024 /f/OTHER 2\nE 0 0 bps 0 cps 1 errors 0 1024 /f/DISK 2\n",
       queue::SerialForm::Written, "OD"},
      {"Z 1 0 bps 1 cps 0 errors 0 1024 /f/DISK 2\nZ 1 0 bps 1 cps 0 errors 0 1024 /f/DISK\n",
       queue::SerialForm::NotWritten, "2D"},
      {"Z 1 0 bps 1 cps 0 errors 0 1024 /f/DISK 2\nZ 1 0 bps 1 cps 0 errors 0 1024 /f/OTHER 7\n",
       queue::SerialForm::NotWritten, "27"},
      {"Z 1 0 bps 1 cps 0 errors 0 1024 /f/DISK 2\n", queue::SerialForm::Unknown, "-"},
  };
  for (const auto& c : cases) {
    const auto lines = queue::Parse_Transfer_Log(c.Log);
    EXPECT_EQ(queue::Serial_Form_Of(lines), c.Form) << c.Log;
    std::string names;
    for (const auto& line : lines) {
      const auto file = queue::Named_File(line.Rest, given, queue::Serial_Form_Of(lines));
      names += file ? Letters[*file] : '-';
    }
    EXPECT_EQ(names, c.Names) << c.Log;
  }
}

}  // namespace
