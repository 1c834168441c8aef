// The queue's lock as another process holds it. An open-file-description lock conflicts
// with the record locks the programs take even inside this one process, so a test needs
// no second process to see them wait.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace test_support {

class ForeignLock {
 public:
  explicit ForeignLock(const std::string& path, short type = F_WRLCK) {
    Fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0664);
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    if (Fd_ < 0 || fcntl(Fd_, F_OFD_SETLK, &lock) != 0) std::abort();
  }
  ~ForeignLock() { close(Fd_); }
  ForeignLock(const ForeignLock&) = delete;
  ForeignLock& operator=(const ForeignLock&) = delete;

 private:
  int Fd_ = -1;
};

}  // namespace test_support
