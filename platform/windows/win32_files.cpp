/*
 * Converts between Windows' forms and the portable ones: UTF-8 and UTF-16 paths, Win32 error codes
 * and errno values, handles and C runtime descriptors. It also recognises reserved device names
 * and collects the security identifiers of the running process. The functions keep no state
 * between calls, so the order of calls is free. What needs care is ownership, which passes along
 * with a handle, and how each function reports failure.
 */
#include "platform/windows/win32_files.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>

#include "platform/file_names.h"

namespace platform {

// The lenient form: with no flags, malformed UTF-8 turns into replacement characters instead of
// failing. The first call only measures; as the length is passed explicitly, no terminator is
// counted.
std::wstring Wide_Path(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int needed = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), needed);
  return wide;
}

// The strict form: malformed bytes give false. An empty path is handled first because the API
// treats a zero length as an error, which would look like bad UTF-8.
bool Wide_Path(std::string_view utf8, std::wstring& wide) {
  wide.clear();
  if (utf8.empty()) return true;
  const int size = static_cast<int>(utf8.size());
  const int needed = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (needed <= 0) return false;
  wide.resize(static_cast<std::size_t>(needed));
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), needed) == needed;
}

// An unpaired surrogate, which Windows file names may hold, becomes U+FFFD, so such a name does
// not convert back to itself.
std::string Utf8_Path(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int needed = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), needed, nullptr, nullptr);
  return utf8;
}

// Several codes share one errno value, so the exact Win32 error cannot be recovered from the
// result; codes not listed become EIO.
int Errno_From_Win32(unsigned long error) {
  switch (error) {
    case ERROR_SUCCESS: return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return ENOENT;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_ACCESS:
    case ERROR_NETWORK_ACCESS_DENIED: return EACCES;
    case ERROR_SHARING_VIOLATION: return EBUSY;
    case ERROR_LOCK_VIOLATION: return EDEADLK;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_BUFFER_OVERFLOW:
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION: return ENOTSUP;
    case ERROR_CANT_RESOLVE_FILENAME: return ELOOP;
    default: return EIO;
  }
}

// Takes over the handle either way: on success closing the descriptor closes it, on failure it is
// closed here. The caller must not close it again.
int Descriptor_For(HANDLE handle, bool readOnly) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | (readOnly ? _O_RDONLY : 0));
  if (fd < 0) CloseHandle(handle);
  return fd;
}

// The handle still belongs to the descriptor, so it must not be closed by itself.
HANDLE Handle_Of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// "nul .txt" is cut to "nul " and then "nul", and matches; "COM10" has five characters and does
// not.
bool Is_Device_Name(std::string_view leaf) {
  // What counts is the part before the first dot, with trailing spaces gone.
  std::string_view base = leaf.substr(0, leaf.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  std::string upper;
  for (const char c : base) upper += Ascii_Upper(c);
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL" || upper == "CONIN$" ||
      upper == "CONOUT$")
    return true;
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' &&
         upper[3] <= '9';
}

Sid Copy_Of_Sid(PSID sid) {
  if (sid == nullptr || !IsValidSid(sid)) return {};
  Sid copy(GetLengthSid(sid));
  CopySid(static_cast<DWORD>(copy.size()), copy.data(), sid);
  return copy;
}

std::vector<Sid> This_Process_Sids() {
  std::vector<Sid> sids;
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return sids;
  for (const TOKEN_INFORMATION_CLASS kind : {TokenUser, TokenOwner}) {
    DWORD size = 0;
    // This call is expected to fail; it only fills in the size needed.
    GetTokenInformation(token, kind, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (size == 0 || !GetTokenInformation(token, kind, buffer.data(), size, &size)) continue;
    // The identifier points into buffer, which goes away with this pass of the loop, hence the
    // copy. User and owner are often the same, so the list may hold duplicates.
    sids.push_back(Copy_Of_Sid(kind == TokenUser ? reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid
                                                 : reinterpret_cast<TOKEN_OWNER*>(buffer.data())->Owner));
  }
  CloseHandle(token);
  return sids;
}

}  // namespace platform
