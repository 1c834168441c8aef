#include "platform/file_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

int Try_Lock_Whole_File(int fd, bool exclusive) {
  struct flock lock {};
  lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
  lock.l_whence = SEEK_SET;  // start 0, length 0: the whole file, however it grows
  if (fcntl(fd, F_SETLK, &lock) == 0) return 0;
  return errno == EACCES || errno == EAGAIN || errno == EINTR ? EAGAIN : errno;
}

// Closing the descriptor ends the lock.
void Close_Locked_File(int fd) { close(fd); }

}  // namespace platform
