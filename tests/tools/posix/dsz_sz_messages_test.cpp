/*
 * Feeds the messages of sz to a reader that works out what became of each listed file, and checks
 * those outcomes and the text passed on. Feed returns the files settled by what has come so far
 * and appends to the passed text what is not progress. Finish comes after the last Feed and
 * settles a file still under way, as L when the line was lost and otherwise E, unless its final
 * report had already come.
 */
#include "tools/dsz/posix/sz_messages.h"

#include <gtest/gtest.h>

namespace dsz {
namespace {

using Names = std::vector<std::string>;

// "Z1 5000@5477022" for file 1 sent whole, 5000 bytes at 5477022 cps.
std::string Describe(const std::vector<FileOutcome>& outcomes) {
  // Files are numbered from 0 by their place in the list, so Z1 is the second name.
  std::string text;
  for (const FileOutcome& o : outcomes) {
    if (!text.empty()) text += ' ';
    text += o.Status + std::to_string(o.File) + ' ' + std::to_string(o.Bytes) + '@' + std::to_string(o.Cps);
  }
  return text;
}

// Messages as lrzsz's sz 0.12.21 wrote them with -vv (progress shortened to a few reports).
const std::string FirstSent = "\rBytes Sent:   5000   BPS:5477022                         \n";
// The count is padded to seven places: 5000 gets three spaces before it, while 20000000 has eight
// digits and follows the colon directly. A parser that expects a space there would miss it.
const std::string SecondSent = "\rBytes Sent:20000000   BPS:113063311                        \n";
// A progress report holds a slash between the bytes sent and the total, and ends without a line
// feed. The final report has the one count alone, and that is what settles a file as sent.
const std::string TwoSent = "Sending: c.bin\n\rBytes Sent:   1024/   5000   BPS:2687714  ETA 00:00  " + FirstSent +
                            "Sending: big.bin\n\rBytes Sent:   4096/20000000   BPS:20773723 ETA 00:00  " +
                            SecondSent + "\r\nTransfer complete\n";

TEST(DszSzMessagesTest, EachFileIsSettledByWhatSzSaysOfIt) {
  // sz announces only the last part of a path, so names are matched forward through the list. With
  // /x/a, /x/b and /y/c, the message "Sending: c" settles files 0 and 1 as E before 2 is sent.
  // When the line goes during big.bin, the last progress report supplies the numbers, giving L1
  // 51200@87652393, and b.txt, which was never announced, gets no outcome at all.
  const struct {
    const char* What;
    Names Files;
    std::string Messages;
    bool LineLost;
    std::string Settled;  // by the messages
    std::string AtEnd;    // by Finish
  } cases[] = {
      {"sent whole, a count wider than its field too", {"/f/c.bin", "/f/big.bin"}, TwoSent, false,
       "Z0 5000@5477022 Z1 20000000@113063311", ""},
      {"an empty file", {"/f/empty"}, "Sending: empty\n\rBytes Sent:      0   BPS:0                  \n", false,
       "Z0 0@0", ""},
      {"refused by the receiver, then sent",
       {"src/b.txt", "src/c.bin"},
       "Sending: b.txt\nsz: skipped: src/b.txt\nSending: c.bin\n\rBytes Sent:   5000   BPS:8897547     \n",
       false, "s0 0@0 Z1 5000@8897547", ""},
      {"skipped right after a progress report, as when the receiver answered twice", {"/f/big.bin", "/f/c.bin"},
       "Sending: big.bin\n\rBytes Sent:      0/ 339872   BPS:0        ETA 00:00  sz: skipped: /f/big.bin\n"
       "Sending: c.bin\n\rBytes Sent:   5000   BPS:8897547     \n",
       false, "s0 0@0 Z1 5000@8897547", ""},
      {"not readable, not a file: never sent; a colon in the name",
       {"src/adir", "src/nosuch: x", "src/c.bin"},
       "sz: is not a file: src/adir\nsz: cannot open src/nosuch: x: No such file or directory\n"
       "Sending: c.bin\n\rBytes Sent:   5000   BPS:8897547     \n\r\r\nTransfer incomplete\n",
       false, "E0 0@0 E1 0@0 Z2 5000@8897547", ""},
      {"the line went in the middle of the second: the third was never tried",
       {"/f/c.bin", "/f/big.bin", "/f/b.txt"},
       "Sending: c.bin\n\rBytes Sent:   5000   BPS:5477022      \nSending: big.bin\n"
       "\rBytes Sent:   4096/20000000   BPS:20773723 ETA 00:00  \rBytes Sent:  51200/20000000   BPS:87652393 "
       "ETA 00:00  sz: caught signal 13; exiting\n",
       true, "Z0 5000@5477022", "L1 51200@87652393"},
      {"given up in the middle, the line still there",
       {"/f/big.bin"},
       "Sending: big.bin\n\rBytes Sent:   4096/20000000   BPS:20773723 ETA 00:00  \r\r\nTransfer incomplete\n",
       false, "", "E0 4096@20773723"},
      {"broken off before sz said anything of the file", {"/f/a", "/f/b"}, "Sending: a\n", true, "", "L0 0@0"},
      {"nothing at all", {"/f/a"}, "", true, "", ""},
      {"a name announced out of order: the files passed over did not go", {"/x/a", "/x/b", "/y/c"},
       "Sending: c\n\rBytes Sent:      9   BPS:90     \n", false, "E0 0@0 E1 0@0 Z2 9@90", ""},
      {"same base name in two folders goes by order", {"/x/a", "/y/a"},
       "Sending: a\nsz: skipped: /x/a\nSending: a\n\rBytes Sent:      1   BPS:1   \n", false, "s0 0@0 Z1 1@1", ""},
      {"a final report cut off without its line end still counts", {"/f/a"},
       "Sending: a\n\rBytes Sent:      7   BPS:70   ", false, "", "Z0 7@70"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // Whole, and a byte at a time as a pipe may hand it over: the same outcomes.
    for (const bool byByte : {false, true}) {
      SzMessageReader reader(c.Files);
      std::string passed;
      std::vector<FileOutcome> settled;
      if (byByte) {
        for (const char ch : c.Messages) {
          // Pieces may break anywhere, even inside a number or between CR and LF, so the reader
          // has to keep an unfinished message from one call to the next.
          for (const FileOutcome& o : reader.Feed(std::string_view(&ch, 1), passed)) settled.push_back(o);
        }
      } else {
        settled = reader.Feed(c.Messages, passed);
      }
      EXPECT_EQ(Describe(settled), c.Settled) << (byByte ? "by byte" : "whole");
      // A final report that lacks its line end is held back until here: the bytes could still have
      // gone on. It then counts as sent, Z0 7@70, though no line feed came.
      EXPECT_EQ(Describe(reader.Finish(c.LineLost, passed)), c.AtEnd) << (byByte ? "by byte" : "whole");
      // A second Finish must return nothing, or a file would be logged twice.
      EXPECT_EQ(Describe(reader.Finish(c.LineLost, passed)), "") << "settled twice";
    }
  }
}

TEST(DszSzMessagesTest, PassesOnAllButProgress) {
  SzMessageReader reader({"/f/c.bin", "/f/big.bin"});
  std::string passed;
  reader.Feed(TwoSent, passed);
  reader.Finish(false, passed);
  // Both progress reports are gone together with their CR, while the final reports keep their CR,
  // padding and line feed byte for byte.
  EXPECT_EQ(passed, "Sending: c.bin\n" + FirstSent + "Sending: big.bin\n" + SecondSent + "\r\nTransfer complete\n");

  // sz's last words right after a progress report are kept.
  passed.clear();
  SzMessageReader broken({"/f/big.bin"});
  broken.Feed("Sending: big.bin\n\rBytes Sent:  51200/20000000   BPS:87652393 ETA 00:00  sz: caught signal 13; "
              "exiting\n",
              passed);
  // The progress text is cut out of the middle of the line, and one CR stays before the words that
  // followed it. No Finish is needed, as the line feed completes the message.
  EXPECT_EQ(passed, "Sending: big.bin\n\rsz: caught signal 13; exiting\n");
}

}  // namespace
}  // namespace dsz
