#include "queue/queue_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/file_names.h"

namespace queue {
namespace {

constexpr int RetryMs = 20;

void Sleep_Ms(int milliseconds) {
  struct timespec pause {0, static_cast<long>(milliseconds) * 1000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

// A new lock file gets the folder's group and lets that group write it, whatever the umask,
// so that the sysop and the BBS's own user can both take the lock.
void Share_With_Folder_Group(int fd, const std::string& folder) {
  struct stat dir {};
  if (stat(folder.empty() ? "." : folder.c_str(), &dir) != 0) return;
  const uid_t owner = geteuid() == 0 ? dir.st_uid : static_cast<uid_t>(-1);
  [[maybe_unused]] const int chowned = fchown(fd, owner, dir.st_gid);
  fchmod(fd, 0664);
}

int Open_Lock_File(const std::string& path, const std::string& folder, LockKind kind) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0664);
  if (fd >= 0) {
    Share_With_Folder_Group(fd, folder);
    return fd;
  }
  if (errno != EEXIST) return -1;
  fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  // A reader that may not write the lock file can still share it.
  if (fd < 0 && errno == EACCES && kind == LockKind::Shared) fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  return fd;
}

}  // namespace

LockOutcome QueueLock::Acquire(const std::string& folder, LockKind kind, std::chrono::milliseconds wait,
                               const std::function<void(int)>& pause) {
  Release();
  Path_ = platform::Existing_Name(folder, LockFileName);
  const int fd = Open_Lock_File(Path_, folder, kind);
  if (fd < 0) {
    Error_ = errno;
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
