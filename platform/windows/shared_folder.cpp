#include "platform/shared_folder.h"

#include <windows.h>
#include <aclapi.h>
#include <fcntl.h>
#include <ntsecapi.h>
#include <sddl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/dos_error.h"
#include "platform/file_failure.h"
#include "platform/file_names.h"
#include "platform/refused_link.h"
#include "platform/windows/win32_files.h"

namespace platform {
namespace {

bool Same_Sid(const Sid& a, const Sid& b) {
  return !a.empty() && !b.empty() && EqualSid(const_cast<BYTE*>(a.data()), const_cast<BYTE*>(b.data()));
}

Sid Owner_Of_Handle(HANDLE handle) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                      &descriptor) != ERROR_SUCCESS)
    return {};
  Sid copy = Copy_Of_Sid(owner);
  LocalFree(descriptor);
  return copy;
}

Sid Owner_Of_Path(const std::wstring& path) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                            nullptr, &descriptor) != ERROR_SUCCESS)
    return {};
  Sid copy = Copy_Of_Sid(owner);
  LocalFree(descriptor);
  return copy;
}

std::string Sid_Text(const Sid& sid) {
  if (sid.empty()) return "an owner that cannot be read";
  LPWSTR text = nullptr;
  if (!ConvertSidToStringSidW(const_cast<BYTE*>(sid.data()), &text)) return "an unknown owner";
  std::string utf8 = Utf8_Path(text);
  LocalFree(text);
  return utf8;
}

long long Last_Sub_Authority(const Sid& sid) {
  if (sid.empty()) return 0;
  auto* raw = const_cast<BYTE*>(sid.data());
  const UCHAR count = *GetSidSubAuthorityCount(raw);
  return count == 0 ? 0 : static_cast<long long>(*GetSidSubAuthority(raw, count - 1u));
}

int Refuse(const std::string& path, const Sid& owner) {
  Last_Refusal() = RefusedLink{Last_Sub_Authority(owner), path, Sid_Text(owner)};
  return ELOOP;
}

std::string Folder_Or_Current(const std::string& folder) { return folder.empty() ? "." : folder; }

// What stands at a name: nothing, a plain entry, or a link (any reparse point: a symbolic
// link, a junction), with the link's owner.
struct NameInfo {
  bool Exists = false;
  bool Link = false;
  bool Folder = false;
  Sid Owner;
};

int Look_At_Name(const std::wstring& wide, NameInfo& info) {
  info = NameInfo{};
  const DWORD flags = FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS;
  HANDLE handle = CreateFileW(wide.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                              flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED)
    handle = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? 0 : Errno_From_Win32(error);
  }
  BY_HANDLE_FILE_INFORMATION data{};
  const bool known = GetFileInformationByHandle(handle, &data) != 0;
  const int error = known ? 0 : Last_Errno();
  if (known) {
    info.Exists = true;
    info.Link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    info.Folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (info.Link) info.Owner = Owner_Of_Handle(handle);
  }
  CloseHandle(handle);
  return error;
}

// The rule of the POSIX side with SIDs for user ids: a link is followed only when this
// process's user or the folder's owner made it. An owner that cannot be read is nobody's.
bool Trusted_Link(const Sid& owner, const std::string& folder) {
  for (const Sid& own : This_Process_Sids())
    if (Same_Sid(owner, own)) return true;
  std::wstring wideFolder;
  return Wide_Path(Folder_Or_Current(folder), wideFolder) && Same_Sid(owner, Owner_Of_Path(wideFolder));
}

// Judges the name at Path before it is opened: 0 when it may be used (Link tells whether it
// is a trusted link, to be followed), else an errno value.
int Judge_Name(const std::string& path, const std::wstring& wide, bool& link) {
  link = false;
  const std::string folder = Folder_Part(path);
  const std::string leaf = path.substr(folder.size());
  if (leaf.empty()) return EISDIR;
  if (Is_Device_Name(leaf)) return ENODEV;
  NameInfo info;
  if (const int error = Look_At_Name(wide, info)) return error;
  if (!info.Link) return info.Folder ? EISDIR : 0;
  if (!Trusted_Link(info.Owner, folder)) return Refuse(path, info.Owner);
  link = true;
  return 0;
}

DWORD Access_For(int flags) {
  const DWORD read = (flags & O_ACCMODE) != O_WRONLY ? GENERIC_READ : 0;
  if ((flags & O_ACCMODE) == O_RDONLY) return read;
  // Appending without the right to write elsewhere: Windows then puts every write at the
  // end, whoever else appends at the same time, as O_APPEND does.
  if ((flags & O_APPEND) != 0) return read | FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
  return read | GENERIC_WRITE;
}

// The checks after the open, on the handle itself: a disk file (no device, pipe or console
// reached by some other name), not a link that appeared since it was judged, and, for
// writing, a file with one name only; then the truncation the open left out.
int Check_Opened(HANDLE handle, bool followed, bool made, int flags) {
  if (GetFileType(handle) != FILE_TYPE_DISK) return ENODEV;
  BY_HANDLE_FILE_INFORMATION data{};
  if (!GetFileInformationByHandle(handle, &data)) return Last_Errno();
  if (!followed && (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return ELOOP;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return EISDIR;
  const bool writing = (flags & O_ACCMODE) != O_RDONLY;
  if (writing && !made && data.nNumberOfLinks > 1) return EMLINK;
  if ((flags & O_TRUNC) != 0 && !made) {
    LARGE_INTEGER zero{};
    if (!SetFilePointerEx(handle, zero, nullptr, FILE_BEGIN) || !SetEndOfFile(handle)) return Last_Errno();
  }
  return 0;
}

std::string Random_Tag() {
  ULONG value = 0;
  if (!RtlGenRandom(&value, sizeof value)) value = GetTickCount() ^ (GetCurrentProcessId() * 2654435761u);
  char tag[9];
  std::snprintf(tag, sizeof tag, "%08lX", static_cast<unsigned long>(value));
  return tag;
}

}  // namespace

bool Owned_By_This_Process(const std::wstring& path) {
  const Sid owner = Owner_Of_Path(path);
  for (const Sid& own : This_Process_Sids())
    if (Same_Sid(owner, own)) return true;
  return false;
}

// Windows has no rights of a folder's owner to take on: the folder's ACL decides.
FolderRights::FolderRights(const std::string&) {}
FolderRights::~FolderRights() = default;

int Open_Shared_File(const std::string& path, int flags, int& fd) {
  Last_Refusal() = RefusedLink{};
  std::wstring wide;
  if (!Wide_Path(path, wide)) return ENOENT;
  const bool create = (flags & O_CREAT) != 0;
  const bool exclusive = create && (flags & O_EXCL) != 0;
  // A name that turns into a link between its look and its open is looked at again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    bool link = false;
    if (const int error = Judge_Name(path, wide, link)) {
      if (error == ELOOP && Last_Refusal().Owner >= 0) Last_Refusal().Path = path;
      return error;
    }
    const DWORD disposition = exclusive ? CREATE_NEW : create ? OPEN_ALWAYS : OPEN_EXISTING;
    const DWORD attributes = FILE_ATTRIBUTE_NORMAL | (link ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    HANDLE handle = CreateFileW(wide.c_str(), Access_For(flags), ShareAll, nullptr, disposition, attributes, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return Last_Errno();
    const bool made = create && (exclusive || GetLastError() != ERROR_ALREADY_EXISTS);
    const int error = Check_Opened(handle, link, made, flags);
    if (error != 0) {
      CloseHandle(handle);
      if (error == ELOOP) continue;
      if (error == EMLINK) Last_Refusal() = RefusedLink{-1, path, {}};
      return error;
    }
    const int opened = Descriptor_For(handle, (flags & O_ACCMODE) == O_RDONLY);
    if (opened < 0) return EMFILE;
    fd = opened;
    return 0;
  }
  return ELOOP;
}

int Create_Unique_Handle(const std::string& folder, std::string_view stem, std::string_view suffix, DWORD share,
                         HANDLE& handle, std::string& path) {
  // A hundred names taken in a row is no accident: someone fills the folder.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name(stem);
    if (attempt > 0) name += "-" + Random_Tag();
    name += suffix;
    std::wstring wide;
    if (!Wide_Path(folder + name, wide)) return ENOENT;
    // Not through a link: a name someone put there, a dangling link too, counts as taken.
    handle = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE | WRITE_DAC, share, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      path = folder + name;
      return 0;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED)
      return Errno_From_Win32(error);
    // Access denied at a new name is a folder or a file being deleted under it: passed over
    // as well, but not for ever.
    if (error == ERROR_ACCESS_DENIED && attempt >= 3) return EACCES;
  }
  return EEXIST;
}

int Create_Unique_File(const std::string& folder, std::string_view stem, std::string_view suffix, int& fd,
                       std::string& path) {
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (const int error = Create_Unique_Handle(folder, stem, suffix, ShareAll, handle, path)) return error;
  fd = Descriptor_For(handle, false);
  return fd < 0 ? EMFILE : 0;
}

int Replacement_Target(const std::string& path, std::string& target) {
  Last_Refusal() = RefusedLink{};
  std::wstring wide;
  if (!Wide_Path(path, wide)) return ENOENT;
  bool link = false;
  if (const int error = Judge_Name(path, wide, link)) return error == EISDIR ? EACCES : error;
  if (!link) {
    target = path;
    return 0;
  }
  // The file the trusted link leads to, so that the replacement goes beside it.
  HANDLE handle = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Last_Errno();
  std::wstring final(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()), 0);
  if (length >= final.size()) {
    final.resize(length + 1);
    length = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()), 0);
  }
  const int error = length == 0 ? Last_Errno() : 0;
  CloseHandle(handle);
  if (error != 0) return error;
  final.resize(length);
  // \\?\C:\... is C:\..., \\?\UNC\server\share\... is \\server\share\...
  if (final.starts_with(L"\\\\?\\UNC\\")) {
    final = L"\\\\" + final.substr(8);
  } else if (final.starts_with(L"\\\\?\\")) {
    final = final.substr(4);
  }
  target = Utf8_Path(final);
  return 0;
}

std::string Refused_Link_Text(const std::string& path, long long owner) {
  const RefusedLink& refused = Last_Refusal();
  const std::string who = refused.Owner == owner && !refused.OwnerName.empty() ? refused.OwnerName : "user " + std::to_string(owner);
  return path.substr(Folder_Part(path).size()) + " is a link made by " + who + ": not followed";
}

// A new file takes the permissions the folder passes on, which the file it replaces normally
// has as well; permissions set on the old file by hand (its own entries, or none passed on)
// are copied, as far as the rights in force allow. The owner stays whoever made the file.
void Copy_Owner_And_Mode(const std::string& from, int fd) {
  std::wstring wide;
  if (!Wide_Path(from, wide)) return;
  // Not through a link: what it leads to may be anyone's, as on the POSIX side.
  NameInfo info;
  if (Look_At_Name(wide, info) != 0 || !info.Exists || info.Link || info.Folder) return;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(wide.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                            &descriptor) != ERROR_SUCCESS)
    return;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(descriptor, &control, &revision);
  const bool isProtected = (control & SE_DACL_PROTECTED) != 0;
  bool ownEntries = false;
  ACL_SIZE_INFORMATION size{};
  if (dacl != nullptr && GetAclInformation(dacl, &size, sizeof size, AclSizeInformation)) {
    for (DWORD i = 0; i < size.AceCount && !ownEntries; ++i) {
      ACE_HEADER* ace = nullptr;
      if (GetAce(dacl, i, reinterpret_cast<void**>(&ace)) && (ace->AceFlags & INHERITED_ACE) == 0) ownEntries = true;
    }
  }
  if (isProtected || ownEntries) {
    const SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION | (isProtected ? PROTECTED_DACL_SECURITY_INFORMATION
                                                                               : UNPROTECTED_DACL_SECURITY_INFORMATION);
    SetSecurityInfo(Handle_Of(fd), SE_FILE_OBJECT, what, nullptr, nullptr, dacl, nullptr);
  }
  LocalFree(descriptor);
}

}  // namespace platform
