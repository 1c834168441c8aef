// Takes the queue's lock on a door folder as a Windows door takes it, for the test that a
// Linux program's lock and this one exclude each other:
//   lock_probe FOLDER shared|exclusive HOLD_MS
// prints "held", "busy" or "failed: <reason>" (flushed); a held lock is kept HOLD_MS.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "queue/queue_lock.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: lock_probe FOLDER shared|exclusive HOLD_MS\n");
    return 2;
  }
  std::string folder = argv[1];
  if (!folder.ends_with('\\') && !folder.ends_with('/')) folder += '\\';
  const queue::LockKind kind = std::string(argv[2]) == "shared" ? queue::LockKind::Shared : queue::LockKind::Exclusive;
  queue::QueueLock lock;
  const queue::LockOutcome outcome = lock.Acquire(folder, kind, std::chrono::milliseconds(0));
  if (outcome == queue::LockOutcome::Failed) {
    std::printf("failed: %s\n", lock.Reason().c_str());
    return 1;
  }
  std::printf("%s\n", outcome == queue::LockOutcome::Held ? "held" : "busy");
  std::fflush(stdout);
  if (outcome == queue::LockOutcome::Held) std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[3])));
  return outcome == queue::LockOutcome::Held ? 0 : 3;
}
