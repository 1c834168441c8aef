#include "platform/own_file.h"

#include <windows.h>

#include <io.h>

#include <algorithm>

#include "platform/dos_error.h"
#include "platform/file_faults.h"
#include "platform/file_names.h"
#include "platform/windows/win32_files.h"

// Windows keeps a live process's file from deletion by its share mode instead of a lock:
// the handle held from creation to removal leaves out FILE_SHARE_DELETE, so no sweep can
// delete the file while its process lives, and the handle goes when the process ends,
// however it ends. Others still read and write the file by name (the driver its list).

namespace platform {
namespace {

constexpr DWORD ShareButDelete = FILE_SHARE_READ | FILE_SHARE_WRITE;

bool Ends_With(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// FILETIME counts 100 ns steps.
long long Age_Seconds(const FILETIME& written) {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const auto value = [](const FILETIME& time) {
    return (static_cast<long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  return (value(now) - value(written)) / 10000000;
}

}  // namespace

int OwnFile::Claim_Unique(const std::string& folder, std::string_view stem, std::string_view suffix) {
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::string made;
  if (const int err = Create_Unique_Handle(folder, stem, suffix, ShareButDelete, handle, made))
    return Dos_Error_From_Errno(err);
  const int fd = Descriptor_For(handle, false);
  if (fd < 0) {
    std::wstring wide;
    if (Wide_Path(made, wide)) DeleteFileW(wide.c_str());
    return DosTooManyOpenFiles;
  }
  Fd_ = fd;
  Path_ = made;
  return DosOk;
}

int OwnFile::Remove() {
  if (Fd_ < 0) return DosOk;
  int error = Check_File_Fault(FileStep::Delete, Path_);
  // The guard goes first (a handle with delete access would lock the driver out of the
  // file all along); the name is then deleted only while it still names the same file.
  BY_HANDLE_FILE_INFORMATION mine{};
  const bool known = GetFileInformationByHandle(Handle_Of(Fd_), &mine) != 0;
  _close(Fd_);
  Fd_ = -1;
  std::wstring wide;
  if (error == 0 && known && Wide_Path(Path_, wide)) {
    const HANDLE handle = CreateFileW(wide.c_str(), DELETE | FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    BY_HANDLE_FILE_INFORMATION named{};
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    if (handle == INVALID_HANDLE_VALUE) {
      error = Dos_Error_From_Errno(Last_Errno());
    } else if (GetFileInformationByHandle(handle, &named) && named.dwVolumeSerialNumber == mine.dwVolumeSerialNumber &&
               named.nFileIndexHigh == mine.nFileIndexHigh && named.nFileIndexLow == mine.nFileIndexLow &&
               !SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition)) {
      error = Dos_Error_From_Errno(Last_Errno());
    }
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  Path_.clear();
  return error;
}

int Remove_Leftovers(const std::string& folder, std::string_view prefix, std::string_view suffix,
                     int minimumAgeSeconds) {
  std::wstring pattern;
  if (!Wide_Path(With_Separator(folder.empty() ? "." : folder) + "*", pattern)) return 0;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  int removed = 0;
  do {
    const std::string name = Utf8_Path(found.cFileName);
    if (name.size() < prefix.size() + suffix.size() || !name.starts_with(prefix) || !Ends_With(name, suffix)) continue;
    const bool link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !link) continue;
    // No minimum age means any age; a link under one of our names is never ours, of any age.
    if (!link && minimumAgeSeconds > 0 && Age_Seconds(found.ftLastWriteTime) < minimumAgeSeconds) continue;
    std::wstring wide;
    if (!Wide_Path(folder + name, wide)) continue;
    // The link itself goes, never what it leads to; a live process's file refuses (it is
    // held without FILE_SHARE_DELETE).
    const BOOL gone = link && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? RemoveDirectoryW(wide.c_str())
                                                                                        : DeleteFileW(wide.c_str());
    if (gone) ++removed;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return removed;
}

}  // namespace platform
