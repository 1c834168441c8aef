// The queue's lock. Whoever changes GIVRO.DAT holds an exclusive POSIX record lock on the
// whole of GIVRO.LCK in the same folder while it does; whoever reads a list out of it holds
// a shared one. Record locks also reach the other machines of a folder shared over the
// network. The lock file is created when missing, writable by the folder's group; a lock
// file that is a link another user made is not followed. On Windows the lock is a LockFileEx
// range that meets the same fcntl lock (platform/file_lock.h).
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace queue {

inline constexpr const char* LockFileName = "GIVRO.LCK";

enum class LockKind { Shared, Exclusive };

enum class LockOutcome {
  Held,
  Busy,    // another process held it for the whole wait
  Failed,  // the lock file could not be opened or created; Error() says why
};

class QueueLock {
 public:
  QueueLock() = default;
  ~QueueLock() { Release(); }
  QueueLock(const QueueLock&) = delete;
  QueueLock& operator=(const QueueLock&) = delete;

  // Folder is the door folder as a prefix ("" for the current one, else ending in '/').
  // Tries again until Wait has passed; Pause(ms) is what the caller does between tries (by
  // default it sleeps), so that a door can keep watching its caller meanwhile.
  LockOutcome Acquire(const std::string& folder, LockKind kind, std::chrono::milliseconds wait,
                      const std::function<void(int milliseconds)>& pause = nullptr);
  void Release();

  bool Held() const { return Fd_ >= 0; }
  int Error() const { return Error_; }  // errno of the last Failed outcome
  // Why the last Failed outcome failed, for a message: the system's reason, or the refused
  // link ("GIVRO.LCK is a link made by uid 65534: not followed").
  const std::string& Reason() const { return Reason_; }
  const std::string& Path() const { return Path_; }

 private:
  int Fd_ = -1;
  int Error_ = 0;
  std::string Reason_;
  std::string Path_;
};

// How long a program waits for the lock: GIVRO_LOCK_WAIT seconds from the environment when
// it is set to a number, else Fallback.
std::chrono::milliseconds Lock_Wait(std::chrono::milliseconds fallback);

}  // namespace queue
