/*
 * Reads, writes, sizes, cuts and flushes open descriptors, reporting failures as errno values.
 * Transfers carry their own offset, so the descriptor's file position is neither used nor moved.
 */
#include "platform/descriptor.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

template <typename Io, typename Buffer>
std::size_t Transfer_All(Io io, int fd, Buffer* data, std::size_t size, std::uint64_t offset, int& err) {
  std::size_t done = 0;
  err = 0;
  while (done < size) {
    // One call may move less than asked: if 200 of 512 bytes at offset 1000 arrive, the next asks
    // for 312 at 1200.
    const ssize_t n = io(fd, data + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    // At the end of the file the count falls short while err stays 0, which tells it from a
    // failure.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace

std::size_t Read_At(int fd, std::uint8_t* data, std::size_t size, std::uint64_t offset, int& err) {
  return Transfer_All(::pread, fd, data, size, offset, err);
}

std::size_t Write_At(int fd, const std::uint8_t* data, std::size_t size, std::uint64_t offset, int& err) {
  return Transfer_All(::pwrite, fd, data, size, offset, err);
}

int Descriptor_Size(int fd, std::uint64_t& bytes) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return errno;
  bytes = static_cast<std::uint64_t>(st.st_size);
  return 0;
}

int Truncate_Descriptor(int fd, std::uint64_t bytes) {
  while (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int Flush_Descriptor(int fd) { return fsync(fd) != 0 ? errno : 0; }

}  // namespace platform
