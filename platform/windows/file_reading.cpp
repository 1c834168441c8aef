#include "platform/file_reading.h"

#include <windows.h>

#include <cerrno>

#include "platform/windows/win32_files.h"

namespace platform {
namespace {

// What an open handle is: only a disk file is a regular file; CON, NUL, COM1 and pipes are not.
PathKind Kind_Of_Handle(HANDLE file) {
  if (GetFileType(file) != FILE_TYPE_DISK) return PathKind::Other;
  BY_HANDLE_FILE_INFORMATION info {};
  if (!GetFileInformationByHandle(file, &info)) return PathKind::Other;
  return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::Folder : PathKind::Regular;
}

// As stat and open report a name that is not there: a folder missing on the way is ENOENT
// too (ENOTDIR would say that a file stands where a folder should).
int Open_Error() {
  const DWORD error = GetLastError();
  return error == ERROR_PATH_NOT_FOUND ? ENOENT : Errno_From_Win32(error);
}

}  // namespace

PathKind Kind_Of_Path(const std::string& path, int* error) {
  // No access asked for: enough to tell what is there, also for a file another program holds.
  const HANDLE file = CreateFileW(Wide_Path(path).c_str(), 0, ShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (error != nullptr) *error = Open_Error();
    return PathKind::Unknown;
  }
  const PathKind kind = Kind_Of_Handle(file);
  CloseHandle(file);
  return kind;
}

int RegularFileReader::Open(const std::string& path) {
  Close();
  const HANDLE file = CreateFileW(Wide_Path(path).c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Open_Error();
  const PathKind kind = Kind_Of_Handle(file);
  LARGE_INTEGER size {};
  if (kind != PathKind::Regular || !GetFileSizeEx(file, &size)) {
    const DWORD failure = GetLastError();
    CloseHandle(file);
    if (kind == PathKind::Folder) return EISDIR;
    return kind == PathKind::Regular ? Errno_From_Win32(failure) : NotRegularFile;
  }
  const int fd = Descriptor_For(file, true);
  if (fd < 0) return EMFILE;
  fd_ = fd;
  size_ = static_cast<std::uint64_t>(size.QuadPart);
  return 0;
}

}  // namespace platform
