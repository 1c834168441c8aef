/*
 * Answers where things are on disk: the running program, the current folder, a path made absolute,
 * a command looked up in PATH. Windows fills UTF-16 buffers that grow until the answer fits, and
 * results leave as UTF-8. The program's path sits in one static string, empty until
 * Init_Program_Path or the test setter fills it; Program_Short_Name asks Windows afresh and
 * ignores that string.
 */
#include "platform/program_path.h"

#include <windows.h>

#include <cstdlib>
#include <vector>

#include "platform/file_names.h"
#include "platform/windows/win32_files.h"

namespace platform {
namespace {

std::string& Stored_Path() {
  static std::string path;
  return path;
}

bool Is_File(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring Module_Path() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) {
      buffer.clear();
      break;
    }
    // A path cut short returns n equal to the buffer size, not the length needed, so the buffer
    // can only be doubled: 260, 520, 1040.
    if (n < buffer.size()) {
      buffer.resize(n);
      break;
    }
    buffer.resize(buffer.size() * 2);  // cut short: the path did not fit
  }
  return buffer;
}

}  // namespace

bool Current_Folder(std::string& folder) {
  std::wstring buffer(MAX_PATH, L'\0');
  // A loop, not a single retry: another thread may switch to a longer folder between two calls.
  for (;;) {
    const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (n == 0) return false;
    if (n < buffer.size()) {
      buffer.resize(n);
      break;
    }
    buffer.resize(n);  // n counts the terminating zero when the buffer was too small
  }
  folder = Utf8_Path(buffer);
  return true;
}

std::string Absolute_Path(std::string_view path) {
  const std::wstring wide = Wide_Path(path.empty() ? std::string_view(".") : path);
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return std::string(path);
    if (n < full.size()) {
      full.resize(n);
      break;
    }
    full.resize(n);
  }
  std::string result = Utf8_Path(full);
  // A path that named a folder keeps saying so.
  const bool namedFolder = path.empty() || Is_Separator(path.back()) || path == "." ||
                           (path.ends_with('.') && path.size() >= 2 && Is_Separator(path[path.size() - 2]));
  // With C:\Work current, "." expands to "C:\Work" and gets its closing separator here.
  if (namedFolder) result = With_Separator(result);
  return result;
}

std::string Find_On_Path(std::string_view name) {
  // Only a bare name is looked up: "bin\edit" and "C:edit" (root length 2) find nothing.
  if (name.empty() || name.find_first_of(Path_Separators()) != std::string_view::npos || Root_Length(name) != 0)
    return {};
  std::vector<std::string> names;
  // "edit" tries edit.exe, then edit.com; "edit.com" is tried as written first.
  if (name.find('.') != std::string_view::npos) names.emplace_back(name);
  names.push_back(std::string(name) + ".exe");
  names.push_back(std::string(name) + ".com");

  const wchar_t* env = _wgetenv(L"PATH");
  const std::string paths = env != nullptr ? Utf8_Path(env) : std::string();
  std::size_t start = 0;
  while (start < paths.size()) {
    std::size_t end = paths.find(';', start);
    if (end == std::string::npos) end = paths.size();
    std::string folder = paths.substr(start, end - start);
    // Folders in PATH may be written in quotes.
    if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"') folder = folder.substr(1, folder.size() - 2);
    start = end + 1;
    if (folder.empty()) continue;
    // Every candidate is tried in one folder before the next, so edit.com in an earlier folder
    // wins over edit.exe in a later one.
    for (const std::string& candidate : names) {
      const std::string path = With_Separator(folder) + candidate;
      if (Is_File(Wide_Path(path))) return Absolute_Path(path);
    }
  }
  return {};
}

void Init_Program_Path(const char* /*argv0*/) { Stored_Path() = Utf8_Path(Module_Path()); }

const std::string& Program_Path() { return Stored_Path(); }

void Set_Program_Path_For_Test(const std::string& path) { Stored_Path() = path; }

std::string Program_Short_Name() {
  const std::string path = Utf8_Path(Module_Path());
  std::string name = path.substr(Folder_Part(path).size());
  // A file named just ".exe" keeps its name, since cutting it would leave nothing.
  if (name.size() > 4 && Same_Name_Ignoring_Case(std::string_view(name).substr(name.size() - 4), ".exe"))
    name.resize(name.size() - 4);
  return name;
}

}  // namespace platform
