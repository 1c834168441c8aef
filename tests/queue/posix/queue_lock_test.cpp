/*
 * Checks the permissions a new lock file gets under two umasks, and the error for a folder that
 * does not exist.
 */
#include "queue/queue_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "tests/support/temp_folder.h"

namespace queue {
namespace {

using namespace std::chrono_literals;

TEST(QueueLockTest, LockFileIsCreatedForTheFoldersGroupAndAMissingFolderFails) {
  test_support::TempFolder folder;
  // The group may write it whatever the umask; only what it keeps from others counts.
  for (const auto& [mask, mode] : {std::pair<mode_t, mode_t>{077, 0660}, {022, 0664}}) {
    const mode_t old = umask(mask);
    QueueLock lock;
    EXPECT_EQ(lock.Acquire(folder.Path(), LockKind::Exclusive, 0ms), LockOutcome::Held);
    umask(old);
    struct stat info {};
    ASSERT_EQ(stat((folder / LockFileName).c_str(), &info), 0);
    // Only the last digit of the mask counts: 077 takes 6 from others, giving 0660, while 022
    // takes 2, giving 0664.
    EXPECT_EQ(info.st_mode & 0777, mode) << std::oct << mask;
    // Permissions are set at creation, so the next pass needs a new file.
    std::remove((folder / LockFileName).c_str());
  }

  QueueLock missing;
  EXPECT_EQ(missing.Acquire(folder / "no/such/", LockKind::Shared, 0ms), LockOutcome::Failed);
  EXPECT_EQ(missing.Error(), ENOENT);
}

}  // namespace
}  // namespace queue
