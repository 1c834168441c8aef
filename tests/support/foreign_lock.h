// The queue's lock as another process holds it. An open-file-description lock conflicts
// with the record locks the programs take even inside this one process, so a test needs
// no second process to see them wait; on Windows a lock on another handle does the same.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <string>

#ifdef _WIN32
#define F_RDLCK 0
#define F_WRLCK 1
#endif

namespace test_support {

class ForeignLock {
 public:
#ifdef _WIN32
  explicit ForeignLock(const std::string& path, short type = F_WRLCK) {
    Handle_ = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS, 0, nullptr);
    OVERLAPPED from{};
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (type == F_WRLCK ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (Handle_ == INVALID_HANDLE_VALUE || !LockFileEx(Handle_, flags, 0, MAXDWORD, MAXDWORD, &from)) std::abort();
  }
  ~ForeignLock() { CloseHandle(Handle_); }
#else
  explicit ForeignLock(const std::string& path, short type = F_WRLCK) {
    Fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0664);
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    if (Fd_ < 0 || fcntl(Fd_, F_OFD_SETLK, &lock) != 0) std::abort();
  }
  ~ForeignLock() { close(Fd_); }
#endif
  ForeignLock(const ForeignLock&) = delete;
  ForeignLock& operator=(const ForeignLock&) = delete;

 private:
#ifdef _WIN32
  HANDLE Handle_ = INVALID_HANDLE_VALUE;
#else
  int Fd_ = -1;
#endif
};

}  // namespace test_support
