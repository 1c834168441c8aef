#include "queue/queue_rewrite.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/queue/rewrite_fixture.h"
#include "tests/support/temp_folder.h"

namespace queue {
namespace {

TEST_F(QueueRewriteTest, QueueFileKeepsItsOwnNameAndPermissions) {
  const std::string lower = Folder / "givro.dat";
  test_support::Write_File(lower, Records_Bytes(Up_To(2)));
  ASSERT_EQ(chmod(lower.c_str(), 0640), 0);
  ASSERT_EQ(Queue.Open(lower), 0);

  ASSERT_EQ(Rewrite_Queue(Queue, Keep_If([](std::uint64_t n) { return n == 1; })).Error, 0);

  EXPECT_EQ(Read_File(lower), Records_Bytes({1}));
  EXPECT_FALSE(platform::File_Exists(QueuePath()));
  struct stat st {};
  ASSERT_EQ(stat(lower.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// The sysop often runs the Manager as root in a folder that belongs to the BBS's user: the
// replaced queue must stay that user's, or the door can no longer open it.
TEST_F(QueueRewriteTest, RootKeepsTheOwnerAndGroupOfTheReplacedQueue) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to own files as another user";
  Make_Queue(3);
  ASSERT_EQ(chown(QueuePath().c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(QueuePath().c_str(), 0660), 0);
  ASSERT_EQ(Rewrite_Queue(Queue, Keep_If([](std::uint64_t n) { return n != 1; })).Error, 0);
  struct stat st {};
  ASSERT_EQ(stat(QueuePath().c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0660u);
  EXPECT_EQ(Read_File(QueuePath()), Records_Bytes({0, 2}));
}

// A GIVRO.DAT that is a link to the real queue elsewhere stays a link; the real file gets
// the new records, and no temporary file is left on either side.
TEST_F(QueueRewriteTest, SymbolicLinkStaysALinkAndItsTargetIsReplaced) {
  TempFolder elsewhere;
  const std::string real = elsewhere / "queue.dat";
  test_support::Write_File(real, Records_Bytes(Up_To(3)));
  ASSERT_EQ(symlink(real.c_str(), QueuePath().c_str()), 0);
  ASSERT_EQ(Queue.Open(QueuePath()), 0);
  ASSERT_EQ(Rewrite_Queue(Queue, Keep_If([](std::uint64_t n) { return n == 2; })).Error, 0);
  struct stat st {};
  ASSERT_EQ(lstat(QueuePath().c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Read_File(real), Records_Bytes({2}));
  EXPECT_TRUE(Queue.Is_Named_By(QueuePath())) << "the queue is open again through the link";
  for (const std::string& folder : {Folder.Path(), elsewhere.Path()})
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      EXPECT_FALSE(entry.path().filename().string().starts_with("GIVRODAT")) << entry.path();
}

}  // namespace
}  // namespace queue
