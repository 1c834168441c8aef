/*
 * Follows an offer through the end of a download: the list of tagged paths written for the driver,
 * the words that start it, its log read into a Delivery, and the clean-up of GIVRO.DAT and the
 * files. The Delivery links the steps: ReadTransferLog fills it, and OutcomeLine, NeverSent and
 * CleanUpQueue draw their conclusions from it. The clean-up tests open the queue first, run
 * CleanUpQueue and then compare the whole file byte for byte, so damage to another user's record
 * would show.
 */
#include "door/download.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/environment.h"
#include "platform/file_faults.h"
#include "queue/queue_rewrite.h"
#include "tests/door/download_fixture.h"
#include "tests/support/foreign_lock.h"
#include "tests/support/temp_folder.h"

namespace door {
namespace {


TEST_F(DownloadTest, FileListHoldsTheTaggedPathsInSlotOrder) {
  const OfferTable table = Table({"/f/A.ZIP", "/f/B.ZIP", "/f/C D.ZIP"}, {0, 1, 2}, {1, 0, 1});
  // Starts at a value no call returns, so the 2 and the 0 below must have been set by
  // WriteFileList.
  int count = -1;
  ASSERT_EQ(WriteFileList(table, Folder / "FILES.LST", count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(Read_File(Folder / "FILES.LST"), "/f/A.ZIP\r\n/f/C D.ZIP\r\n");

  // With nothing tagged the list is still written, and empty; the two paths of the call before
  // must not survive in it.
  ASSERT_EQ(WriteFileList(Table({"/f/A.ZIP"}, {0}, {0}), Folder / "FILES.LST", count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(Read_File(Folder / "FILES.LST"), "");

  EXPECT_EQ(WriteFileList(table, Folder / "missing/FILES.LST", count), platform::DosPathNotFound);
  // An empty FILES.LST is still there from the earlier call, so its absence afterwards shows that
  // the failed write removed the file.
  platform::Fail_File_Step(platform::FileStep::Write, 2);
  EXPECT_EQ(WriteFileList(table, Folder / "FILES.LST", count), platform::DosShortWrite);
  EXPECT_FALSE(platform::File_Exists(Folder / "FILES.LST")) << "a half-written list is not left behind";
}

TEST_F(DownloadTest, CleanUpDropsOfferedEntriesAndDeletesMarkedFiles) {
  const std::string kept = File("KEPT.ZIP"), gone = File("GONE.ZIP"), untagged = File("UNTAGGED.ZIP");
  const std::string missing = Folder / "ALREADY_GONE.ZIP";
  // Seven records, numbered from 0: the table's four slots stand for records 1, 2, 4 and 5, and
  // records 0, 3 and 6 have to come through unchanged.
  const std::string queueBytes = Record_Bytes("/other/1", "OTHER", true) + Record_Bytes(kept, "DEMO", false) +
                                 Record_Bytes(gone, "DEMO", true) + Record_Bytes("/other/2", "OTHER", false) +
                                 Record_Bytes(untagged, "DEMO", true) + Record_Bytes(missing, "DEMO", true) +
                                 Record_Bytes("/other/3", "DEMO", true);
  Write_File(Folder / "GIVRO.DAT", queueBytes);
  platform::RecordFile queueFile(queue::QueueEntry::Bytes);
  ASSERT_EQ(queueFile.Open(Folder / "GIVRO.DAT"), 0);

  // Record 6 is the caller's too but was not loaded (as a 31st entry would not be).
  CleanUpQueue(queueFile, Table({kept, gone, untagged, missing}, {1, 2, 4, 5}, {1, 1, 0, 1}, {0, 1, 1, 1}),
               Clean_Exit());

  // A record is 167 bytes long, so the three that stay are cut from offsets 0, 501 and 1002 and
  // close up in their old order.
  EXPECT_EQ(Read_File(Folder / "GIVRO.DAT"),
            queueBytes.substr(0, 167) + queueBytes.substr(3 * 167, 167) + queueBytes.substr(6 * 167, 167));
  // Sent and dropped from the queue, but not marked delete-after-sent, so the file itself stays.
  EXPECT_TRUE(platform::File_Exists(kept));
  EXPECT_FALSE(platform::File_Exists(gone));
  EXPECT_FALSE(platform::File_Exists(untagged)) << "an untagged offered file goes too";
  EXPECT_FALSE(platform::File_Exists(Folder / queue::Temp_Queue_File_Name()));
  // A marked file that is already gone does not hold up the clean-up: its entry leaves all the
  // same, and the log names the file without its folder.
  EXPECT_NE(Log().find("GV: Error deleting file: ALREADY_GONE.ZIP\r\n"), std::string::npos) << Log();
  EXPECT_TRUE(queueFile.Is_Open());
}

// What the driver reports decides what leaves: a tagged file stays queued, and on disk,
// unless it was delivered or the caller's receiver skipped it; a declined (untagged) one
// leaves, and its marked file goes, whatever the driver did.
TEST_F(DownloadTest, OnlyDeliveredAndDeclinedEntriesLeave) {
  // With a log, its paths decide and B, which it does not name, stays queued. Without one the exit
  // code decides for all tagged files at once: 0 means all were sent, anything else none.
  Delivery logged = Clean_Exit();
  logged.Logged = true;
  logged.SentPaths = {Folder / "A.ZIP"};
  Delivery skipped = logged;
  skipped.SkippedPaths = {Folder / "B.ZIP"};
  Delivery failed = Clean_Exit();
  failed.Driver.ExitCode = 1;
  Delivery killed = Clean_Exit();
  // An end by signal is held as 128 plus the signal with the last field set, so 137 is reported as
  // signal 9.
  killed.Driver = {0, 128 + 9, true};
  Delivery notStarted;
  notStarted.NotStartedReason = "no protocol driver is configured";
  struct Case {
    const char* Name;
    Delivery How;
    bool ALeaves, BLeaves;
    const char* Line;
  } cases[] = {
      {"log names A", logged, true, false, "GV: Sent 1 of 2 tagged files"},
      {"log names A sent, B skipped", skipped, true, true,
       "GV: Sent 1 of 2 tagged files, 1 skipped by the caller's receiver"},
      {"clean exit, no log", Clean_Exit(), true, true, "GV: Sent 2 of 2 tagged files, driver exit code 0, no transfer log"},
      {"exit code 1, no log", failed, false, false, "GV: Sent 0 of 2 tagged files, driver exit code 1, no transfer log"},
      {"killed, no log", killed, false, false, "GV: Sent 0 of 2 tagged files, driver ended by signal 9, no transfer log"},
      {"never started", notStarted, false, false,
       "GV: Driver could not be run (no protocol driver is configured), 2 files stay queued"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Made anew on each pass, because the pass before has deleted some of the files and rewritten
    // the queue. All three entries are marked, so whether a file exists mirrors whether its entry
    // stayed.
    const std::string a = File("A.ZIP"), b = File("B.ZIP"), declined = File("C.ZIP");
    const OfferTable table = Table({a, b, declined}, {0, 1, 2}, {1, 1, 0}, {1, 1, 1});
    Write_File(Folder / "GIVRO.DAT", Bytes(table[0].Record) + Bytes(table[1].Record) + Bytes(table[2].Record));
    platform::RecordFile queueFile(queue::QueueEntry::Bytes);
    ASSERT_EQ(queueFile.Open(Folder / "GIVRO.DAT"), 0);

    // Only tagged slots are counted, which is why the lines speak of 2 files although the table
    // offers 3.
    EXPECT_EQ(OutcomeLine(table, c.How), c.Line);
    CleanUpQueue(queueFile, table, c.How);

    // The declined entry is in no expected result: it leaves even when the driver never started.
    std::string expected;
    if (!c.ALeaves) expected += Bytes(table[0].Record);
    if (!c.BLeaves) expected += Bytes(table[1].Record);
    EXPECT_EQ(Read_File(Folder / "GIVRO.DAT"), expected);
    // An entry that left took its file along; one that stays keeps it.
    EXPECT_EQ(platform::File_Exists(a), !c.ALeaves);
    EXPECT_EQ(platform::File_Exists(b), !c.BLeaves);
    EXPECT_FALSE(platform::File_Exists(declined));
  }
}

// The caller is told that downloads are not available only when nothing can have been sent.
TEST_F(DownloadTest, NeverSentOnlyWhenTheDriverCouldNotStartOrFindItsSender) {
  // Builds a run that did start and differs only in how it ended.
  const auto ended = [](int code, bool logged = false, bool signaled = false) {
    Delivery delivery = Clean_Exit();
    delivery.Driver = {0, code, signaled};
    delivery.Logged = logged;
    return delivery;
  };
  EXPECT_TRUE(NeverSent(Delivery{}));
  // 127 and 126 are the codes a shell gives for a command it cannot find or cannot execute, so
  // nothing was sent.
  EXPECT_TRUE(NeverSent(ended(127)));
  EXPECT_TRUE(NeverSent(ended(126)));
  EXPECT_FALSE(NeverSent(ended(127, true))) << "its log tells what went";
  // A driver ended by a signal was running until then and may have sent files before it.
  EXPECT_FALSE(NeverSent(ended(128 + 1, false, true)));
  EXPECT_FALSE(NeverSent(ended(1)));
  EXPECT_FALSE(NeverSent(ended(0)));
}

// The driver's log as DSZ-compatible drivers write it, read for the files it was given.
TEST_F(DownloadTest, TransferLogTellsSentAndSkippedFiles) {
  const std::string sent = File("SENT.ZIP"), byName = File("BY NAME 2.ZIP"), skipped = File("SKIPPED.ZIP");
  const std::string failed = File("FAILED.ZIP"), none = File("NONE.ZIP"), untagged = File("UNTAGGED.ZIP");
  const OfferTable table = Table({sent, byName, skipped, failed, none, untagged}, {0, 1, 2, 3, 4, 5}, {1, 1, 1, 1, 1, 0});
  const std::string log = Folder / "DSZLOG.TXT";
  // Only the first two lines count as sent: a lower-case z with the full path, and a bare name
  // that fits one given path. The Z line with 0 bytes for NONE.ZIP does not, since that file holds
  // 8 bytes. The lines for the untagged file and for a path that was never offered are passed
  // over.
  Write_File(log, "z      8 115200 bps 24691 cps   0 errors     0 1024 " + sent + " -1\r\n"
                  "Z     13 115200 bps 24691 cps   0 errors     0 1024 BY NAME 2.ZIP 0\r\n"
                  "s      0 115200 bps    0 cps   0 errors     0 1024 " + skipped + " -1\r\n"
                  "E      0 115200 bps    0 cps   3 errors     0 1024 " + failed + " -1\r\n"
                  "Z      0 115200 bps    0 cps   0 errors     0 1024 " + none + " -1\r\n"
                  "Z     12 115200 bps 24691 cps   0 errors     0 1024 " + untagged + " -1\r\n"
                  "Z     99 115200 bps 24691 cps   0 errors     0 1024 /elsewhere/OTHER.ZIP 12345\r\n");
  Delivery delivery = Clean_Exit();
  ReadTransferLog(log, table, delivery);
  EXPECT_TRUE(delivery.Logged);
  EXPECT_EQ(delivery.SentPaths, (std::set<std::string>{sent, byName}));
  EXPECT_EQ(delivery.SkippedPaths, (std::set<std::string>{skipped}));
  // The 5 are the tagged slots; FAILED.ZIP and NONE.ZIP are among them but are neither sent nor
  // skipped.
  EXPECT_EQ(OutcomeLine(table, delivery), "GV: Sent 2 of 5 tagged files, 1 skipped by the caller's receiver");

  Delivery empty = Clean_Exit();
  Write_File(log, "");
  ReadTransferLog(log, table, empty);
  EXPECT_FALSE(empty.Logged) << "taken at its exit code";

  // A driver whose serial number is 2: its line for DISK reads like the path "DISK 2".
  const std::string disk = File("DISK"), disk2 = File("DISK 2");
  const OfferTable both = Table({disk, disk2}, {0, 1}, {1, 1});
  // Both lines end in the integer 2, so it is taken as a serial number. The first line then names
  // DISK, sent with its 4 bytes, and the second names "DISK 2", which failed. Read as a bare path,
  // the first would have credited "DISK 2" instead.
  Write_File(log, "Z      4 115200 bps 24691 cps   0 errors     0 1024 " + disk + " 2\r\n"
                  "E      0 115200 bps    0 cps   9 errors     0 1024 " + disk2 + " 2\r\n");
  Delivery serial = Clean_Exit();
  ReadTransferLog(log, both, serial);
  EXPECT_EQ(serial.SentPaths, (std::set<std::string>{disk}));
}

// The queue changed during the call: another door delivered and removed an entry before
// the caller's, the sysop appended one. The clean-up finds the caller's by their bytes.
TEST_F(DownloadTest, CleanUpMatchesTheQueueAsItIsNow) {
  // The record numbers are those from loading time. In the rewritten queue the two entries are
  // records 0 and 2, while 1 and 3 are now the other user's and the appended one, so going by
  // number would drop the wrong pair.
  const OfferTable table = Table({"/f/A.ZIP", "/f/B.ZIP"}, {1, 3}, {1, 1});
  const std::string other = Record_Bytes("/other/1", "OTHER", false), appended = Record_Bytes("/new", "DEMO", false);
  Write_File(Folder / "GIVRO.DAT", other + Bytes(table[0].Record) + other + Bytes(table[1].Record));
  platform::RecordFile queueFile(queue::QueueEntry::Bytes);
  ASSERT_EQ(queueFile.Open(Folder / "GIVRO.DAT"), 0);
  // Renamed over the file the door holds open, as another program's rewrite does.
  Write_File(Folder / "NEW.DAT", Bytes(table[0].Record) + other + Bytes(table[1].Record) + appended);
  // After the rename queueFile still refers to the replaced file, so the clean-up has to go by the
  // path to see the current records.
  ASSERT_EQ(platform::Rename_File(Folder / "NEW.DAT", Folder / "GIVRO.DAT"), 0);

  CleanUpQueue(queueFile, table, Clean_Exit());

  EXPECT_EQ(Read_File(Folder / "GIVRO.DAT"), other + appended);
}

// A file queued for two users is deleted by the last one's download only.
TEST_F(DownloadTest, SharedFileGoesWithItsLastEntry) {
  const std::string shared = File("SHARED.ZIP");
  const queue::QueueBytes forOther = Record(shared, "OTHER", true);
  const OfferTable table = Table({shared}, {0}, {1}, {1});
  Write_File(Folder / "GIVRO.DAT", Bytes(table[0].Record) + Bytes(forOther));
  platform::RecordFile queueFile(queue::QueueEntry::Bytes);
  ASSERT_EQ(queueFile.Open(Folder / "GIVRO.DAT"), 0);

  // The other user's entry still names the path, so the file has to stay although this entry is
  // marked for deletion.
  CleanUpQueue(queueFile, table, Clean_Exit());
  EXPECT_EQ(Read_File(Folder / "GIVRO.DAT"), Bytes(forOther));
  EXPECT_TRUE(platform::File_Exists(shared));

  OfferTable second = table;
  // Only the record bytes are swapped, which is enough to make this the other user's offer, since
  // entries are found by their bytes.
  second[0].Record = forOther;
  CleanUpQueue(queueFile, second, Clean_Exit());
  EXPECT_EQ(Read_File(Folder / "GIVRO.DAT"), "");
  EXPECT_FALSE(platform::File_Exists(shared));
}

// Another program holding the queue's lock for longer than the door waits: nothing changes.
TEST_F(DownloadTest, BusyQueueIsLeftAsItIs) {
  // Shortens the wait so that the test does not sit through the normal one.
  platform::Set_Environment("GIVRO_LOCK_WAIT", "0.2");
  const std::string a = File("A.ZIP");
  const OfferTable table = Table({a}, {0}, {1}, {1});
  Write_File(Folder / "GIVRO.DAT", Bytes(table[0].Record));
  platform::RecordFile queueFile(queue::QueueEntry::Bytes);
  ASSERT_EQ(queueFile.Open(Folder / "GIVRO.DAT"), 0);
  // Held to the end of the test, so the lock is still taken throughout the clean-up.
  test_support::ForeignLock held(Folder / "GIVRO.LCK");

  CleanUpQueue(queueFile, table, Clean_Exit());
  // The environment belongs to the process and not to the fixture; left set, the short wait would
  // carry over into later tests.
  platform::Unset_Environment("GIVRO_LOCK_WAIT");

  EXPECT_EQ(Read_File(Folder / "GIVRO.DAT"), Bytes(table[0].Record));
  // The file must stay along with its entry, or the queue would go on offering a file that is
  // gone.
  EXPECT_TRUE(platform::File_Exists(a));
  EXPECT_NE(Log().find("GV: Data file in use, gave up waiting; the queue stays as it is"), std::string::npos) << Log();
}

TEST_F(DownloadTest, CommandWordsFollowTheDriverPath) {
  // The text starts with a blank because it is appended to the driver's path. An empty port leaves
  // its two blanks side by side.
  EXPECT_EQ(DszArguments("1", "/doors/givro/FILES.LST"), " PORT 1 sz @/doors/givro/FILES.LST");
  EXPECT_EQ(DszArguments("", "/d/FILES.LST"), " PORT  sz @/d/FILES.LST");
}

TEST_F(DownloadTest, PathsWithSpacesStayOneWordEach) {
  using Words = std::vector<std::string>;
  // As a list of words, a path with blanks needs no quoting, and the @ stays joined to the list's
  // path as one argument.
  EXPECT_EQ(DszCommandWords("/opt/my tools/dsz", "1", "/bbs/my doors/FILES.LST"),
            (Words{"/opt/my tools/dsz", "PORT", "1", "sz", "@/bbs/my doors/FILES.LST"}));
  // Without a port the words close up, as a command line split at blanks does.
  EXPECT_EQ(DszCommandWords("dsz", "", "/d/FILES.LST"), (Words{"dsz", "PORT", "sz", "@/d/FILES.LST"}));
}

}  // namespace
}  // namespace door
