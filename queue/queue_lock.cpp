#include "queue/queue_lock.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/file_lock.h"
#include "platform/file_names.h"
#include "platform/shared_folder.h"

namespace queue {
namespace {

constexpr int RetryMs = 20;

void Sleep_Ms(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// A new lock file is shared with the folder's group, so that the sysop and the BBS's own
// user can both take the lock. 0 or an errno value.
int Open_Lock_File(const std::string& path, LockKind kind, int& fd) {
  const int error = platform::Open_Shared_File(path, O_RDWR | O_CREAT, fd);
  // A reader that may not write the lock file can still share it.
  if (error == EACCES && kind == LockKind::Shared) return platform::Open_Shared_File(path, O_RDONLY, fd);
  return error;
}

}  // namespace

LockOutcome QueueLock::Acquire(const std::string& folder, LockKind kind, std::chrono::milliseconds wait,
                               const std::function<void(int)>& pause) {
  Release();
  Path_ = platform::Existing_Name(folder, LockFileName);
  int fd = -1;
  if (const int error = Open_Lock_File(Path_, kind, fd)) {
    Error_ = error;
    Reason_ = platform::Shared_File_Error_Text(error);
    return LockOutcome::Failed;
  }
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const int error = platform::Try_Lock_Whole_File(fd, kind == LockKind::Exclusive);
    if (error == 0) {
      Fd_ = fd;
      Error_ = 0;
      return LockOutcome::Held;
    }
    if (error != EAGAIN) {
      Error_ = error;
      Reason_ = std::strerror(error);
      platform::Close_Locked_File(fd);
      return LockOutcome::Failed;
    }
    if (std::chrono::steady_clock::now() >= until) {
      platform::Close_Locked_File(fd);
      return LockOutcome::Busy;
    }
    if (pause) {
      pause(RetryMs);
    } else {
      Sleep_Ms(RetryMs);
    }
  }
}

void QueueLock::Release() {
  if (Fd_ < 0) return;
  platform::Close_Locked_File(Fd_);
  Fd_ = -1;
}

std::chrono::milliseconds Lock_Wait(std::chrono::milliseconds fallback) {
  const char* text = std::getenv("GIVRO_LOCK_WAIT");
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  const double seconds = std::strtod(text, &end);
  if (*end != '\0' || !(seconds >= 0) || seconds > 3600) return fallback;
  return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

}  // namespace queue
