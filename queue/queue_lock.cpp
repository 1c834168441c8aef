#include "queue/queue_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/file_names.h"
#include "platform/shared_folder.h"

namespace queue {
namespace {

constexpr int RetryMs = 20;

void Sleep_Ms(int milliseconds) {
  struct timespec pause {0, static_cast<long>(milliseconds) * 1000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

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
  struct flock lock {};
  lock.l_type = kind == LockKind::Shared ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;  // start 0, length 0: the whole file, however it grows

  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (fcntl(fd, F_SETLK, &lock) == 0) {
      Fd_ = fd;
      Error_ = 0;
      return LockOutcome::Held;
    }
    if (errno != EACCES && errno != EAGAIN && errno != EINTR) {
      Error_ = errno;
      Reason_ = std::strerror(errno);
      close(fd);
      return LockOutcome::Failed;
    }
    if (std::chrono::steady_clock::now() >= until) {
      close(fd);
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
  // Closing the descriptor ends the lock.
  close(Fd_);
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
