/*
 * Checks which queue records a caller is offered: first the match of user names, then the loading
 * of matches into the table of 30 slots. Entry and Caller build the two sides of a match, and
 * OfferTableTest writes records to GIVRO.DAT in its own folder and opens it as Queue for
 * LoadCallerEntries. Record numbers count from 0 over the whole file, other users' records
 * included, so they differ from slot numbers.
 */
#include "door/offer_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "queue/caller_match.h"
#include "queue/queue_rewrite.h"
#include "tests/support/temp_folder.h"

namespace door {
namespace {

queue::QueueEntry Entry(std::string_view user, std::string_view file = "/files/A.ZIP") {
  queue::QueueEntry entry;
  entry.UserName.Assign(user);
  entry.FileName.Assign(file);
  return entry;
}

doorkit::CallerInfo Caller(std::string name, std::string handle) {
  doorkit::CallerInfo caller;
  caller.Name = std::move(name);
  caller.Handle = std::move(handle);
  return caller;
}

bool IsOffered(const OfferTable& table, std::uint64_t recordNo) {
  // A slot without a file name is empty, and whatever number it holds must not count as an offer.
  for (const OfferSlot& slot : table)
    if (!slot.FileName.empty() && slot.RecordNo == recordNo) return true;
  return false;
}

TEST(EntryMatchesCallerTest, ComparesWholeUpperCasedNamesThenTheHandle) {
  struct Case {
    std::string User, Name, Handle;
    bool Matches;
  };
  const std::vector<Case> cases = {
      {"JOHN DOE", "John Doe", "jd", true},
      {"JD", "John Doe", "jd", true},                    // under the handle
      {"M\x9A" "LLER", "m\x81ller", "x", true},          // small u-umlaut matches the capital
      {"\xA5O\x90L", "\xA4o\x82l", "", true},            // n-tilde and e-acute
      {"JOHN DOE ", "John Doe", "jd", false},            // nothing trimmed
      {"JOHN", "John Doe", "jd", false},                 // no prefix match
      {"", "John Doe", "", true},                        // empty name, empty handle
      {"", "John Doe", "jd", false},
      {"\x81", "\x9A", "", true},                        // only the caller's side is small
      {"\xE1", "\xE1", "", true},                        // other bytes compared unchanged
      {"\xE1", "\xE0", "", false},
  };
  for (const Case& c : cases) {
    // The user name goes through a queue entry first, so the match sees it as the record's field
    // holds it. An empty user matches only where the caller's name or handle is empty too.
    EXPECT_EQ(queue::CallerMatch(c.Name, c.Handle).Match(Entry(c.User).UserName.View()), c.Matches)
        << "user '" << c.User << "' name '" << c.Name << "' handle '" << c.Handle << "'";
  }
}

class OfferTableTest : public ::testing::Test {
 protected:
  void Write_Queue(const std::vector<queue::QueueEntry>& entries) {
    std::string bytes;
    for (const queue::QueueEntry& entry : entries) {
      const queue::QueueBytes raw = queue::Encode_Queue_Entry(entry);
      bytes.append(reinterpret_cast<const char*>(raw.data()), raw.size());
    }
    test_support::Write_File(Folder / "GIVRO.DAT", bytes);
    // A failed ASSERT returns from this helper only; the test that called it runs on.
    ASSERT_EQ(Queue.Open(Folder / "GIVRO.DAT"), 0);
  }

  test_support::TempFolder Folder;
  platform::RecordFile Queue{queue::QueueEntry::Bytes};
  // Matches entries under the name DEMO USER as well as under the handle DEMO.
  const doorkit::CallerInfo Demo = Caller("Demo User", "demo");
};

TEST_F(OfferTableTest, LoadsTheFirstThirtyMatchesInFileOrderAllTagged) {
  std::vector<queue::QueueEntry> entries;
  // Writes pairs, so match i is record 2 * i + 1: the first is record 1, the thirtieth 59 and the
  // thirty-first 61. Even i are queued under the name, odd i under the handle.
  for (int i = 0; i < 31; ++i) {
    entries.push_back(Entry("SOMEONE ELSE", "/other/" + std::to_string(i)));
    entries.push_back(Entry(i % 2 ? "DEMO" : "DEMO USER", "/files/F" + std::to_string(i) + ".ZIP"));
  }
  Write_Queue(entries);

  OfferTable table;
  // Text from an earlier use, which loading has to replace.
  table[0].FileName = "left over";
  ASSERT_TRUE(LoadCallerEntries(Queue, Demo, table));

  EXPECT_EQ(LoadedCount(table), 30);
  for (int k = 0; k < 30; ++k) {
    EXPECT_EQ(table[k].FileName, "/files/F" + std::to_string(k) + ".ZIP");
    EXPECT_EQ(table[k].RecordNo, static_cast<std::uint64_t>(2 * k + 1));
    EXPECT_EQ(table[k].Tagged, 1);
  }
  EXPECT_TRUE(IsOffered(table, 59));
  EXPECT_FALSE(IsOffered(table, 61)) << "the 31st match is not offered";
  EXPECT_FALSE(IsOffered(table, 0));
}

TEST_F(OfferTableTest, NoMatchOrAnEmptyQueueLeavesTheTableEmpty) {
  OfferTable table;
  Write_Queue({});
  EXPECT_FALSE(LoadCallerEntries(Queue, Demo, table));
  // Closed so that Write_Queue can write the file again and open it afresh.
  Queue.Close();
  Write_Queue({Entry("SOMEBODY"), Entry("DEMO USER2")});
  EXPECT_FALSE(LoadCallerEntries(Queue, Demo, table));
  EXPECT_EQ(LoadedCount(table), 0);
}

// The caller has entries, but none that can be offered: as good as none, not an empty grid.
TEST_F(OfferTableTest, EntriesThatCannotBeOfferedLeaveNothingToOffer) {
  platform::Set_Environment("GIVRO_SYSLOG", Folder / "GIVRO.LOG");
  platform::Set_Environment("GIVRO_LOGSTYLE", "short");
  // Each record falls out for a different reason: another user, an empty path, and a line feed in
  // the path. The last is logged with the line feed shown as ^J, which keeps the message on one
  // line.
  Write_Queue({Entry("SOMEBODY"), Entry("DEMO", ""), Entry("demo user", "/files/LINE\nBREAK.ZIP")});
  OfferTable table;
  EXPECT_FALSE(LoadCallerEntries(Queue, Demo, table));
  EXPECT_EQ(LoadedCount(table), 0);
  EXPECT_NE(test_support::Read_File(Folder / "GIVRO.LOG").find("control character in file name: /files/LINE^JBREAK.ZIP"),
            std::string::npos);
  platform::Unset_Environment("GIVRO_SYSLOG");
  platform::Unset_Environment("GIVRO_LOGSTYLE");
}

// Far more records than one block holds, the caller's last among them.
TEST_F(OfferTableTest, ReadsALongQueueToItsEnd) {
  std::vector<queue::QueueEntry> entries(5000, Entry("SOMEONE ELSE WITH A LONG NAME"));
  // One match lies inside the file under the handle, the other is the very last record under the
  // name, so stopping early would lose the second.
  entries[1234] = Entry("Demo", "/files/EARLY.ZIP");
  entries.back() = Entry("DEMO USER", "/files/LAST.ZIP");
  Write_Queue(entries);
  OfferTable table;
  ASSERT_TRUE(LoadCallerEntries(Queue, Demo, table));
  ASSERT_EQ(LoadedCount(table), 2);
  EXPECT_EQ(table[0].RecordNo, 1234u);
  EXPECT_EQ(table[1].FileName, "/files/LAST.ZIP");
  EXPECT_EQ(table[1].RecordNo, 4999u);
}

TEST_F(OfferTableTest, MalformedRecordsNeitherOverrunNorLeaveGaps) {
  Write_Queue({Entry("DEMO", ""), Entry("DEMO", "/files/B.ZIP")});
  // A length byte far above the field's maximum and a trailing fragment of a record.
  std::string bytes = test_support::Read_File(Folder / "GIVRO.DAT");
  queue::QueueEntry wide = Entry("DEMO", std::string(128, 'x'));
  queue::QueueBytes raw = queue::Encode_Queue_Entry(wide);
  // The first byte is the length of the file name. It now claims 255 where the field holds 128,
  // and loading must stop at those 128 characters.
  raw[0] = 255;
  bytes.append(reinterpret_cast<const char*>(raw.data()), raw.size());
  // 100 bytes are less than one record, so this tail must not become an entry.
  bytes += std::string(100, '\x01');
  Queue.Close();
  test_support::Write_File(Folder / "GIVRO.DAT", bytes);
  ASSERT_EQ(Queue.Open(Folder / "GIVRO.DAT"), 0);

  OfferTable table;
  EXPECT_TRUE(LoadCallerEntries(Queue, Demo, table));
  // Record 0 has no path and takes no slot: record 1 moves up into slot 0, and the record with the
  // oversized length follows in slot 1.
  ASSERT_EQ(LoadedCount(table), 2);
  EXPECT_EQ(table[0].FileName, "/files/B.ZIP");
  EXPECT_EQ(table[0].RecordNo, 1u);
  EXPECT_EQ(table[1].FileName, std::string(128, 'x'));
  EXPECT_FALSE(IsOffered(table, 0)) << "an entry without a path is never offered";
}

}  // namespace
}  // namespace door
