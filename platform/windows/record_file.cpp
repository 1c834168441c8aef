#include "platform/record_file.h"

#include <windows.h>

#include <cerrno>

#include "platform/dos_error.h"
#include "platform/file_failure.h"
#include "platform/file_faults.h"
#include "platform/windows/win32_files.h"

namespace platform {
namespace {

int Path_Failure(FileStep step, const std::string& path, int err) {
  return Note_File_Failure(step, path, err, Dos_Error_For_Path(err, path.c_str()));
}

// The volume and file index of what the handle has open: Windows' device and inode.
FileId Id_Of_Handle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return {};
  return {true, info.dwVolumeSerialNumber,
          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

bool Same_Id(const FileId& a, const FileId& b) {
  return a.Known && b.Known && a.Device == b.Device && a.Inode == b.Inode;
}

// The name itself, a link not followed (FollowLinks false), opened with Access.
HANDLE Open_Name(const std::string& path, DWORD access, bool followLinks) {
  std::wstring wide;
  if (!Wide_Path(path, wide)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  return CreateFileW(wide.c_str(), access, ShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
}

DWORD Attributes_Of(const std::string& path) {
  std::wstring wide;
  if (!Wide_Path(path, wide)) return INVALID_FILE_ATTRIBUTES;
  return GetFileAttributesW(wide.c_str());
}

}  // namespace

bool RecordFile::Is_Named_By(const std::string& path) const {
  if (Fd_ < 0) return false;
  const HANDLE named = Open_Name(path, FILE_READ_ATTRIBUTES, true);
  if (named == INVALID_HANDLE_VALUE) return false;
  const bool same = Same_Id(Id_Of_Handle(Handle_Of(Fd_)), Id_Of_Handle(named));
  CloseHandle(named);
  return same;
}

int Delete_File(const std::string& path) {
  if (const int fault = Check_File_Fault(FileStep::Delete, path)) return fault;
  const DWORD attributes = Attributes_Of(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
    return Note_File_Failure(FileStep::Delete, path, EISDIR, DosAccessDenied);
  std::wstring wide;
  if (!Wide_Path(path, wide)) return Path_Failure(FileStep::Delete, path, ENOENT);
  if (!DeleteFileW(wide.c_str())) return Path_Failure(FileStep::Delete, path, Last_Errno());
  return DosOk;
}

FileId Id_Of_Name(const std::string& path) {
  const HANDLE handle = Open_Name(path, FILE_READ_ATTRIBUTES, false);
  if (handle == INVALID_HANDLE_VALUE) return {};
  const FileId id = Id_Of_Handle(handle);
  CloseHandle(handle);
  return id;
}

int Delete_File(const std::string& path, const FileId& id) {
  if (!id.Known) return Delete_File(path);
  if (const int fault = Check_File_Fault(FileStep::Delete, path)) return fault;
  // The name held open from the check to the delete, so both see the same file.
  const HANDLE handle = Open_Name(path, DELETE | FILE_READ_ATTRIBUTES, false);
  if (handle == INVALID_HANDLE_VALUE) return Path_Failure(FileStep::Delete, path, Last_Errno());
  BY_HANDLE_FILE_INFORMATION info{};
  int err = 0;
  if (!GetFileInformationByHandle(handle, &info)) {
    err = Last_Errno();
  } else if (!Same_Id(Id_Of_Handle(handle), id)) {
    err = ENOENT;
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    err = EISDIR;
  } else {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    if (!SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition)) err = Last_Errno();
  }
  CloseHandle(handle);
  if (err == EISDIR) return Note_File_Failure(FileStep::Delete, path, EISDIR, DosAccessDenied);
  return err == 0 ? DosOk : Path_Failure(FileStep::Delete, path, err);
}

namespace {

// A file that is open cannot be renamed over (Windows without POSIX semantics, and wine,
// refuse it even when every handle shares deleting), but the queue file nearly always is:
// then ReplaceFileW, which moves the old file out of the way first, takes over. It also
// gives the new file the old one's attributes and permissions.
bool Replace_Open_File(const std::wstring& from, const std::wstring& to) {
  const auto absolute = [](const std::wstring& path) {
    std::wstring full(MAX_PATH, L'\0');
    DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length >= full.size()) {
      full.resize(length);
      length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    full.resize(length);
    return full;
  };
  const std::wstring fullFrom = absolute(from), fullTo = absolute(to);
  if (fullFrom.empty() || fullTo.empty()) return false;
  return ReplaceFileW(fullTo.c_str(), fullFrom.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
}

}  // namespace

int Rename_File(const std::string& from, const std::string& to) {
  if (const int fault = Check_File_Fault(FileStep::Rename, from)) return fault;
  std::wstring wideFrom, wideTo;
  if (!Wide_Path(from, wideFrom) || !Wide_Path(to, wideTo)) return Path_Failure(FileStep::Rename, from, ENOENT);
  // Write-through: the rename is on the disk when it returns, which a folder sync does elsewhere.
  if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return DosOk;
  const DWORD error = GetLastError();
  if (error == ERROR_ACCESS_DENIED && File_Exists(to) && Replace_Open_File(wideFrom, wideTo)) return DosOk;
  return Path_Failure(FileStep::Rename, from, Errno_From_Win32(error));
}

int Sync_Folder(const std::string& folder) {
  // Nothing to do: a folder cannot be flushed on Windows, and Rename_File writes through.
  return Check_File_Fault(FileStep::Flush, folder);
}

bool May_Write_File(const std::string& path) {
  const DWORD attributes = Attributes_Of(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
    return false;
  // The ACL decides the rest; opening for writing changes nothing.
  std::wstring wide;
  if (!Wide_Path(path, wide)) return false;
  const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, ShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  CloseHandle(handle);
  return true;
}

bool File_Exists(const std::string& path) {
  const DWORD attributes = Attributes_Of(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace platform
