/*
 * Rewrites real queue files in a temporary folder and compares the bytes on disk with the records
 * that should remain. The first group calls Rewrite_Queue with a keep rule and covers record
 * counts, trailing bytes, unreadable records and a fault at each file step. The second calls
 * Remove_Records with a list of records taken from an earlier state of the file. Injected faults
 * are shared state, so the tests that use them clear them before they set up each queue.
 */
#include "queue/queue_rewrite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_faults.h"
#include "tests/queue/rewrite_fixture.h"
#include "tests/support/temp_folder.h"

namespace queue {
namespace {

TEST_F(QueueRewriteTest, KeepsSurvivorsInOrderForAnyNumberOfRecords) {
  for (const std::uint64_t count : {0u, 1u, 255u, 1000u}) {
    SCOPED_TRACE(count);
    Make_Queue(count);
    // Drops records 1, 4, 7 and so on: of 255 records 85 go and 170 stay, while a single record 0
    // stays.
    const auto keep = [](std::uint64_t n) { return n % 3 != 1; };

    const RewriteResult result = Rewrite_Queue(Queue, Keep_If(keep));

    std::vector<std::uint64_t> expected;
    for (std::uint64_t n = 0; n < count; ++n)
      if (keep(n)) expected.push_back(n);
    EXPECT_EQ(result.Error, 0);
    EXPECT_EQ(result.Kept, expected.size());
    EXPECT_EQ(result.Kept + result.Dropped, count);
    EXPECT_EQ(Read_File(QueuePath()), Records_Bytes(expected));
    EXPECT_FALSE(platform::File_Exists(TempPath()));
  }
}

TEST_F(QueueRewriteTest, KeepDecisionSeesRecordNumberAndEntryAndTheQueueIsOpenAfterwards) {
  Make_Queue(5);
  std::vector<std::string> seen;
  RewriteRules rules;
  // Noting each call shows that the rule is asked once per record, in file order, with the number
  // the record had in the old file.
  rules.Keep = [&](std::uint64_t n, const QueueBytes& raw) {
    seen.push_back(std::to_string(n) + ":" + Decode_Queue_Entry(raw).FileName.Str());
    return n != 0 && n != 2;  // the first and the third leave
  };

  ASSERT_EQ(Rewrite_Queue(Queue, rules).Error, 0);

  EXPECT_EQ(seen, (std::vector<std::string>{"0:/files/F0.ZIP", "1:/files/F1.ZIP", "2:/files/F2.ZIP",
                                            "3:/files/F3.ZIP", "4:/files/F4.ZIP"}));
  EXPECT_EQ(Read_File(QueuePath()), Records_Bytes({1, 3, 4}));
  std::uint64_t size = 0;
  ASSERT_EQ(Queue.Size(size), 0);
  EXPECT_EQ(size, 3u);
  QueueEntry first;
  // No Seek comes before this read, so it also shows that the reopened queue stands at its first
  // record.
  ASSERT_EQ(Read_Entry(Queue, first), 0);
  EXPECT_EQ(first.FileName.Str(), "/files/F1.ZIP");
}

TEST_F(QueueRewriteTest, TrailingFragmentIsDroppedAndKeepingAllGivesTheSameRecords) {
  // The 7 extra bytes are shorter than a record, so they can never be read as one.
  test_support::Write_File(QueuePath(), Records_Bytes(Up_To(3)) + "partial");
  ASSERT_EQ(Queue.Open(QueuePath()), 0);

  ASSERT_EQ(Rewrite_Queue(Queue, Keep_If([](std::uint64_t) { return true; })).Error, 0);

  EXPECT_EQ(Read_File(QueuePath()), Records_Bytes(Up_To(3)));
}

TEST_F(QueueRewriteTest, UnreadableRecordIsSkippedOrAbortsByTheCallersRule) {
  struct Case {
    ReadFailure Rule;
    std::string Expected;
    std::uint64_t Skipped;
  };
  for (const Case& c : {Case{ReadFailure::Skip, Records_Bytes({0, 1, 3}), 1},
                        Case{ReadFailure::Abort, Records_Bytes(Up_To(4)), 0}}) {
    platform::Clear_File_Faults();
    Make_Queue(4);
    // Occurrences count from 1 and records from 0, so the third read is the one that fails for
    // record 2.
    platform::Fail_File_Step(FileStep::Read, 3, 0, QueueFileName);  // record 2
    std::vector<std::uint64_t> reported;
    RewriteRules rules = Keep_If([](std::uint64_t) { return true; });
    rules.On_Read_Failure = [&](std::uint64_t n, int error) {
      EXPECT_EQ(error, 100);
      reported.push_back(n);
      return c.Rule;
    };

    const RewriteResult result = Rewrite_Queue(Queue, rules);

    EXPECT_EQ(reported, std::vector<std::uint64_t>{2});
    // An aborted rewrite leaves all four records and counts none as skipped, although the failure
    // was reported.
    EXPECT_EQ(result.Skipped, c.Skipped);
    EXPECT_EQ(result.Error, c.Rule == ReadFailure::Abort ? 100 : 0);
    EXPECT_EQ(Read_File(QueuePath()), c.Expected);
    EXPECT_FALSE(platform::File_Exists(TempPath()));
  }
}

// Every file step of the rewrite fails once, at each of its occurrences in turn: the queue
// file afterwards holds exactly the old records or exactly the kept ones, never a mixture,
// and is open again.
TEST_F(QueueRewriteTest, AnyFailingStepLeavesTheOldOrTheNewQueue) {
  const std::string oldBytes = Records_Bytes(Up_To(4));
  const std::string newBytes = Records_Bytes({0, 2});
  int faultsFired = 0;
  for (int s = 0; s < platform::FileStepCount; ++s) {
    const auto step = static_cast<FileStep>(s);
    // Has no upper bound: when a step happens twice, passes 1 and 2 fail and pass 3 meets no
    // fault, must succeed and ends the loop.
    for (int occurrence = 1;; ++occurrence) {
      SCOPED_TRACE(std::string(platform::File_Step_Name(step)) + " #" + std::to_string(occurrence));
      // Clearing comes first and arming last, so that the fault hits the rewrite and not the
      // closing, deleting or filling done here.
      platform::Clear_File_Faults();
      Queue.Close();
      platform::Delete_File(TempPath());
      Make_Queue(4);
      platform::Fail_File_Step(step, occurrence);

      const RewriteResult result = Rewrite_Queue(Queue, Keep_If([](std::uint64_t n) { return n % 2 == 0; }));

      if (!platform::File_Fault_Fired()) {
        EXPECT_EQ(result.Error, 0);
        break;
      }
      ++faultsFired;
      EXPECT_NE(result.Error, 0) << Rewrite_Step_Name(result.Step);
      const std::string onDisk = Read_File(QueuePath());
      EXPECT_TRUE(onDisk == oldBytes || onDisk == newBytes) << onDisk.size() << " bytes";
      // Rename is the turning point, and the comparison relies on the order of the RewriteStep
      // values. A failure up to and including it leaves records 0 to 3; a later one finds 0 and 2
      // in place.
      if (result.Step <= RewriteStep::Rename) {
        EXPECT_EQ(onDisk, oldBytes);
      } else {
        EXPECT_EQ(onDisk, newBytes);
      }
      EXPECT_FALSE(platform::File_Exists(TempPath()));
      // A failed Open may be the reopening itself, so an open queue is not demanded then.
      if (step != FileStep::Open) {
        std::uint64_t size = 0;
        EXPECT_EQ(Queue.Size(size), 0);
        // Ties the open queue to the file now under the name: a handle still on the old file would
        // count 4 records where the disk holds 2.
        EXPECT_EQ(size * QueueEntry::Bytes, onDisk.size());
      }
    }
  }
  // Without this the test would also pass if no fault ever fired.
  EXPECT_GE(faultsFired, 10);
}

}  // namespace
}  // namespace queue

namespace queue {
namespace {

class RemoveRecordsTest : public QueueRewriteTest {
 protected:
  // Writes the records named by Numbers (the same number twice is two identical records).
  void Queue_Of(const std::vector<std::uint64_t>& numbers) {
    // The cases of one test share Queue, so the previous file is closed before its bytes are
    // replaced.
    if (Queue.Is_Open()) Queue.Close();
    test_support::Write_File(QueuePath(), Records_Bytes(numbers));
    ASSERT_EQ(Queue.Open(QueuePath()), 0);
  }
  // Pairs the place a record had when the list was read with its bytes, which may since have moved
  // elsewhere.
  static RecordRef Ref(std::uint64_t at, std::uint64_t n) { return {at, Raw_Record(n)}; }
};

// A list read earlier names records by where they were and by their bytes; the file has
// changed since in every way other programs change it.
TEST_F(RemoveRecordsTest, TakesOutExactlyTheListedRecordsFromTheFileAsItIsNow) {
  // Removed answers Leaving entry by entry. With {0, 2} in the file, Ref(1, 1) finds record 2 at
  // place 1; the bytes differ, so nothing goes and its answer is false. Ref(2, 2) is found at
  // place 1 and goes. Each entry takes at most one record: two entries for 5 leave one of {5, 5,
  // 5}, and of a lone 5 only the first entry gets it.
  struct Case {
    const char* Name;
    std::vector<std::uint64_t> Now;
    std::vector<RecordRef> Leaving;
    std::vector<std::uint64_t> After;
    std::vector<bool> Removed;
  } cases[] = {
      {"unchanged", {0, 1, 2, 3}, {Ref(1, 1), Ref(3, 3)}, {0, 2}, {true, true}},
      {"records before them went", {2, 3, 4}, {Ref(2, 2), Ref(4, 4)}, {3}, {true, true}},
      {"appended and inserted ones stay", {9, 0, 1, 8, 2, 7}, {Ref(0, 0), Ref(2, 2)}, {9, 1, 8, 7}, {true, true}},
      {"one removed meanwhile is skipped", {0, 2}, {Ref(1, 1), Ref(2, 2)}, {0}, {false, true}},
      {"identical records: one each, the rest stay", {5, 5, 5}, {Ref(0, 5), Ref(1, 5)}, {5}, {true, true}},
      {"identical record moved", {6, 5, 5}, {Ref(0, 5)}, {6, 5}, {true}},
      {"more identical listed than there are", {5}, {Ref(0, 5), Ref(1, 5)}, {}, {true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Queue_Of(c.Now);
    std::vector<std::uint64_t> kept;
    Removal removal;
    removal.Leaving = c.Leaving;
    // Only the number of calls is compared below, so the byte stored does not matter.
    removal.On_Kept = [&](const QueueBytes& raw) { kept.push_back(raw[9]); };
    std::vector<bool> removed;
    ASSERT_EQ(Remove_Records(Queue, removal, removed).Error, 0);
    EXPECT_EQ(Read_File(QueuePath()), Records_Bytes(c.After));
    EXPECT_EQ(removed, c.Removed);
    EXPECT_EQ(kept.size(), c.After.size());
  }
}

TEST_F(RemoveRecordsTest, NothingLeavingRewritesNothingAndOldTemporaryFilesGo) {
  Queue_Of({0, 1});
  test_support::Write_File(Folder / "GIVRODAT.TMP", "left by a crashed rewrite");
  test_support::Write_File(Folder / "GIVRODAT-1.TMP", "left by another");
  std::vector<bool> removed;
  ASSERT_EQ(Remove_Records(Queue, Removal{}, removed).Error, 0);
  // The leftover still being there shows that an empty list ends before any cleaning up.
  EXPECT_TRUE(platform::File_Exists(Folder / "GIVRODAT.TMP"));

  const RecordRef leaving[] = {Ref(0, 0)};
  Removal removal;
  removal.Leaving = leaving;
  // One record leaves this time, so a real rewrite runs and clears leftovers under both forms of
  // the temporary name.
  ASSERT_EQ(Remove_Records(Queue, removal, removed).Error, 0);
  EXPECT_EQ(Read_File(QueuePath()), Records_Bytes({1}));
  EXPECT_FALSE(platform::File_Exists(Folder / "GIVRODAT.TMP"));
  EXPECT_FALSE(platform::File_Exists(Folder / "GIVRODAT-1.TMP"));
}

}  // namespace
}  // namespace queue
