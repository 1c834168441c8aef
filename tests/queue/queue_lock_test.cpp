/*
 * Checks how the queue lock behaves while another holder has the lock file, and how long it is
 * willing to wait. The first test goes through a foreign reader, a foreign writer and then no
 * holder at all; the second feeds values through an environment variable.
 */
#include "queue/queue_lock.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/environment.h"
#include "tests/support/foreign_lock.h"
#include "tests/support/temp_folder.h"

namespace queue {
namespace {

using namespace std::chrono_literals;

TEST(QueueLockTest, ReadersShareWritersWaitThenGiveUp) {
  test_support::TempFolder folder;
  const std::string lockPath = folder / LockFileName;
  {
    test_support::ForeignLock reader(lockPath, F_RDLCK);
    QueueLock shared, exclusive;
    // A zero wait suffices, since readers do not shut each other out.
    EXPECT_EQ(shared.Acquire(folder.Path(), LockKind::Shared, 0ms), LockOutcome::Held);
    int pauses = 0;
    EXPECT_EQ(exclusive.Acquire(folder.Path(), LockKind::Exclusive, 100ms, [&](int) { ++pauses; }),
              LockOutcome::Busy);
    EXPECT_GT(pauses, 0) << "the caller's pause runs while it waits";
    EXPECT_FALSE(exclusive.Held());
  }
  {
    test_support::ForeignLock writer(lockPath);
    QueueLock shared;
    EXPECT_EQ(shared.Acquire(folder.Path(), LockKind::Shared, 50ms), LockOutcome::Busy);
  }
  // Both foreign locks ended with their blocks, so this succeeds without waiting.
  QueueLock exclusive;
  EXPECT_EQ(exclusive.Acquire(folder.Path(), LockKind::Exclusive, 0ms), LockOutcome::Held);
  exclusive.Release();
  test_support::ForeignLock again(lockPath);  // released, so another can take it
}

TEST(QueueLockTest, WaitComesFromTheEnvironmentWhenItIsANumber) {
  const struct {
    const char* Value;
    long long Ms;
  } cases[] = {{nullptr, 5000}, {"", 5000}, {"0.25", 250}, {"2", 2000}, {"x", 5000}, {"-1", 5000}};
  // The value is in seconds and may have a fraction: "0.25" gives 250 ms. Text that is no number,
  // or a negative one, falls back to the 5 s passed in.
  for (const auto& c : cases) {
    if (c.Value == nullptr) {
      unsetenv("GIVRO_LOCK_WAIT");
    } else {
      setenv("GIVRO_LOCK_WAIT", c.Value, 1);
    }
    EXPECT_EQ(Lock_Wait(5s).count(), c.Ms) << (c.Value ? c.Value : "unset");
  }
  unsetenv("GIVRO_LOCK_WAIT");
}

}  // namespace
}  // namespace queue
