// The queue on Windows: its lock against another handle's, a missing folder, and the
// rewrite while another program holds the queue file open, as the Manager does.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/dos_error.h"
#include "platform/file_failure.h"
#include "queue/queue_lock.h"
#include "queue/transfer_log.h"
#include "tests/queue/rewrite_fixture.h"
#include "tests/support/temp_folder.h"

namespace queue {
namespace {

using namespace std::chrono_literals;

TEST(QueueLockTest, AMissingFolderIsAPathNotFound) {
  test_support::TempFolder folder;
  QueueLock missing;
  EXPECT_EQ(missing.Acquire(folder / "no\\such\\", LockKind::Shared, 0ms), LockOutcome::Failed);
  EXPECT_EQ(missing.Error(), ENOTDIR);
  EXPECT_EQ(platform::Dos_Error_From_Errno(missing.Error()), platform::DosPathNotFound);
}

TEST_F(QueueRewriteTest, RewriteReplacesTheQueueThatAnotherProgramHoldsOpen) {
  Make_Queue(4);
  platform::RecordFile manager(QueueEntry::Bytes);
  ASSERT_EQ(manager.Open(QueuePath()), 0);
  const RewriteResult result = Rewrite_Queue(Queue, Keep_If([](std::uint64_t n) { return n % 2 == 1; }));
  ASSERT_EQ(result.Error, 0) << Rewrite_Step_Name(result.Step) << ": " << platform::Describe_Last_File_Failure();
  EXPECT_EQ(Read_File(QueuePath()), Records_Bytes({1, 3}));
  EXPECT_TRUE(Queue.Is_Named_By(QueuePath())) << "open again, on the new file";
  EXPECT_FALSE(manager.Is_Named_By(QueuePath())) << "what tells the Manager to open it again";
}

// The name keeps its letters: a queue file called givro.dat stays givro.dat.
TEST_F(QueueRewriteTest, QueueFileKeepsItsOwnName) {
  const std::string lower = Folder / "givro.dat";
  test_support::Write_File(lower, Records_Bytes(Up_To(2)));
  ASSERT_EQ(Queue.Open(lower), 0);
  ASSERT_EQ(Rewrite_Queue(Queue, Keep_If([](std::uint64_t n) { return n == 1; })).Error, 0);
  EXPECT_EQ(Read_File(lower), Records_Bytes({1}));
  bool found = false;
  for (const auto& entry : std::filesystem::directory_iterator(Folder.Path()))
    if (entry.path().filename() == "givro.dat") found = true;
  EXPECT_TRUE(found);
}

// A driver's log names a file by its path or its name, in whatever case: on Windows that is
// still the file offered.
TEST(TransferLogTest, LoggedPathsAndNamesMatchInAnyCase) {
  const std::vector<std::string> given = {"C:\\Files\\a.zip", "D:\\Other\\B.TXT"};
  const struct {
    const char* Rest;
    std::optional<std::size_t> File;
  } cases[] = {
      {"C:\\FILES\\A.ZIP", 0}, {"c:/files/a.zip", 0}, {"A.ZIP", 0}, {"b.txt", 1}, {"C:\\FILES\\C.ZIP", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Named_File(c.Rest, given, SerialForm::NotWritten), c.File) << c.Rest;
}

}  // namespace
}  // namespace queue
