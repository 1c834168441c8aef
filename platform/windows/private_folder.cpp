#include "platform/private_folder.h"

#include <windows.h>

#include "platform/file_names.h"
#include "platform/windows/win32_files.h"

namespace platform {
namespace {

std::wstring Temp_Path() {
  std::wstring buffer(MAX_PATH + 1, L'\0');
  const DWORD n = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
  if (n == 0 || n > buffer.size()) return {};
  buffer.resize(n);
  return buffer;
}

std::wstring User_Name() {
  wchar_t name[256 + 1] = {};
  DWORD size = 256 + 1;
  return GetUserNameW(name, &size) ? std::wstring(name) : std::wstring();
}

}  // namespace

std::string Private_Temp_Folder(std::string_view program) {
  const std::wstring base = Temp_Path();
  const std::wstring user = User_Name();
  if (base.empty() || user.empty()) return {};
  const std::wstring folder = Wide_Path(With_Separator(Utf8_Path(base))) + Wide_Path(program) + L"-" + user;
  if (!CreateDirectoryW(folder.c_str(), nullptr)) {
    if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
    // A junction or link at the name would send the files wherever its maker chose.
    const DWORD kind = GetFileAttributesW(folder.c_str());
    if (kind == INVALID_FILE_ATTRIBUTES || (kind & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (kind & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || !Owned_By_This_Process(folder))
      return {};
  }
  return Utf8_Path(folder) + "\\";
}

// Whether a folder takes new files shows only when one is made: its read-only attribute
// means nothing, and its rights can come from many places.
bool Folder_Writable(const std::string& folder) {
  const std::wstring probe = Wide_Path(With_Separator(folder.empty() ? std::string(".") : folder)) + L"givro-" +
                             std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64()) +
                             L".tmp";
  const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

}  // namespace platform
