/*
 * Tells what kind of thing a path leads to and opens regular files for reading, links followed.
 */
#include "platform/file_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

PathKind Kind_Of_Path(const std::string& path, int* error) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    if (error != nullptr) *error = errno;
    return PathKind::Unknown;
  }
  if (S_ISDIR(st.st_mode)) return PathKind::Folder;
  return S_ISREG(st.st_mode) ? PathKind::Regular : PathKind::Other;
}

int RegularFileReader::Open(const std::string& path) {
  Close();
  // O_NONBLOCK keeps a FIFO without a writer from blocking here; the kind is judged afterwards on
  // the descriptor, so it is that of the file really opened.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno;
  struct stat st {};
  int error = 0;
  if (fstat(fd, &st) != 0) {
    error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? EISDIR : NotRegularFile;
  }
  if (error != 0) {
    ::close(fd);
    return error;
  }
  // Stored only once the checks have passed, so a refused file leaves no descriptor behind.
  fd_ = fd;
  size_ = static_cast<std::uint64_t>(st.st_size);
  return 0;
}

}  // namespace platform
