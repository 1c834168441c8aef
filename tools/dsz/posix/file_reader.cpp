/*
 * Serves the files of a send one at a time. Open closes the file before, checks the next one
 * through its descriptor and keeps it in File_ for Read, which takes any offset. A call that fails
 * on a file leaves the reason in Failure_; success does not clear it, so it tells something only
 * right after a failure.
 */
#include "tools/dsz/file_reader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dsz {

FileReader::FileReader(std::vector<std::string> paths) : Paths_(std::move(paths)) {}

FileReader::~FileReader() { Close(); }

void FileReader::Close() {
  if (File_ >= 0) close(static_cast<int>(File_));
  File_ = -1;
}

std::optional<zmodem::FileInfo> FileReader::Open(std::size_t index) {
  Close();
  if (index >= Paths_.size()) return std::nullopt;
  const std::string& path = Paths_[index];
  // Non-blocking, so that a FIFO under the name is refused below instead of waited on.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    Failure_ = std::strerror(errno);
    return std::nullopt;
  }
  struct stat about {};
  const char* refusal = nullptr;
  // The open descriptor is examined, not the path, so the file checked is the one that is read
  // even if the name is replaced meanwhile.
  if (fstat(fd, &about) != 0) {
    refusal = std::strerror(errno);
  } else if (S_ISDIR(about.st_mode)) {
    refusal = "it is a folder";
  } else if (!S_ISREG(about.st_mode)) {
    refusal = "it is not a regular file";
  }
  if (refusal != nullptr) {
    Failure_ = refusal;
    close(fd);
    return std::nullopt;
  }
  File_ = fd;
  zmodem::FileInfo info;
  // "/files/a.zip" gives "a.zip"; a path without a slash is the name itself.
  const std::size_t slash = path.find_last_of('/');
  info.Name = slash == std::string::npos ? path : path.substr(slash + 1);
  info.Size = static_cast<std::uint64_t>(about.st_size);
  info.ModifiedTime = static_cast<std::int64_t>(about.st_mtime);
  info.Mode = static_cast<std::uint32_t>(about.st_mode);
  return info;
}

std::int64_t FileReader::Read(std::uint64_t offset, std::uint8_t* data, std::size_t size) {
  if (File_ < 0) {
    Failure_ = std::strerror(EBADF);
    return -1;
  }
  std::size_t got = 0;
  while (got < size) {
    // A short read is continued, so a count below size means the file ended there, and 0 that
    // offset is at or past its end.
    const ssize_t n = pread(static_cast<int>(File_), data + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Failure_ = std::strerror(errno);
      return -1;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(got);
}

}  // namespace dsz
