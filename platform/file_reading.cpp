#include "platform/file_reading.h"

#include <unistd.h>

#include <cerrno>
#include <climits>

namespace platform {

long RegularFileReader::Read(char* buffer, std::size_t size, int& error) {
  if (fd_ < 0) {
    error = EBADF;
    return -1;
  }
  // The C runtime on Windows counts in an unsigned int.
  if (size > INT_MAX) size = INT_MAX;
  for (;;) {
    const auto n = ::read(fd_, buffer, static_cast<unsigned>(size));
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    error = errno;
    return -1;
  }
}

void RegularFileReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
}

}  // namespace platform
