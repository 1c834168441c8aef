#include "platform/file_lock.h"

#include <windows.h>
#include <io.h>

#include <cerrno>

#include "platform/windows/win32_files.h"

namespace platform {
namespace {

// Every byte from 0 on: as an fcntl range (under wine, or on a Samba share) that is start 0,
// length 0, the lock the Linux side takes.
constexpr DWORD AllLow = MAXDWORD;
constexpr DWORD AllHigh = MAXDWORD;

}  // namespace

int Try_Lock_Whole_File(int fd, bool exclusive) {
  OVERLAPPED from{};  // offset 0
  const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  if (LockFileEx(Handle_Of(fd), flags, 0, AllLow, AllHigh, &from)) return 0;
  const DWORD error = GetLastError();
  return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING || error == ERROR_SHARING_VIOLATION
             ? EAGAIN
             : Errno_From_Win32(error);
}

void Close_Locked_File(int fd) {
  // Windows lets the locks of a closed handle go only when it gets round to it.
  OVERLAPPED from{};
  UnlockFileEx(Handle_Of(fd), 0, AllLow, AllHigh, &from);
  _close(fd);
}

}  // namespace platform
