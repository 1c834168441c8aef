#include "tools/dsz/file_reader.h"

#include "tools/dsz/windows/windows_line.h"  // first: Windows' own headers in their order

#include <algorithm>

#include "platform/cp437.h"
#include "platform/windows/win32_files.h"

namespace dsz {
namespace {

// FILETIME counts 100 ns steps from 1601; the protocol wants seconds from 1970.
constexpr std::int64_t FiletimeTo1970 = 116444736000000000LL;
// What a POSIX sender tells of a plain file: a regular file, read and write for its owner.
constexpr std::uint32_t RegularFileMode = 0100644;
constexpr std::uint32_t ReadOnlyFileMode = 0100444;

// A name as a list or the command line gave it: UTF-8 when it is well-formed UTF-8, else code
// page 437 bytes as the queue stores them.
std::wstring Wide_File_Name(std::string_view name) {
  return platform::Wide_Path(platform::Is_Utf8_Text(name) ? std::string(name) : platform::Cp437_Text_To_Utf8(name));
}

HANDLE Handle_Of(std::intptr_t file) { return reinterpret_cast<HANDLE>(file); }

}  // namespace

FileReader::FileReader(std::vector<std::string> paths) : Paths_(std::move(paths)) {}

FileReader::~FileReader() { Close(); }

void FileReader::Close() {
  if (File_ != -1) CloseHandle(Handle_Of(File_));
  File_ = -1;
}

std::optional<zmodem::FileInfo> FileReader::Open(std::size_t index) {
  Close();
  if (index >= Paths_.size()) return std::nullopt;
  const std::string& path = Paths_[index];
  const std::size_t cut = path.find_last_of("\\/:");
  const std::string leaf = cut == std::string::npos ? path : path.substr(cut + 1);
  // Opening CON or COM1, in whatever folder, would reach the device.
  if (platform::Is_Device_Name(leaf)) {
    Failure_ = "it is not a regular file";
    return std::nullopt;
  }
  const std::wstring wide = Wide_File_Name(path);
  // A folder opens only with backup semantics; another device (a pipe, \\.\X:) opens, and is
  // refused below.
  const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    Failure_ = Win32_Error_Text(GetLastError());
    return std::nullopt;
  }
  BY_HANDLE_FILE_INFORMATION about{};
  const char* refusal = nullptr;
  if (GetFileType(file) != FILE_TYPE_DISK) {
    refusal = "it is not a regular file";
  } else if (!GetFileInformationByHandle(file, &about)) {
    Failure_ = Win32_Error_Text(GetLastError());
    CloseHandle(file);
    return std::nullopt;
  } else if ((about.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    refusal = "it is a folder";
  }
  if (refusal != nullptr) {
    Failure_ = refusal;
    CloseHandle(file);
    return std::nullopt;
  }
  File_ = reinterpret_cast<std::intptr_t>(file);
  zmodem::FileInfo info;
  info.Name = leaf;
  info.Size = static_cast<std::uint64_t>(about.nFileSizeHigh) << 32 | about.nFileSizeLow;
  const std::int64_t written =
      static_cast<std::int64_t>(static_cast<std::uint64_t>(about.ftLastWriteTime.dwHighDateTime) << 32 |
                                about.ftLastWriteTime.dwLowDateTime);
  info.ModifiedTime = std::max<std::int64_t>(0, (written - FiletimeTo1970) / 10000000);
  info.Mode = (about.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? ReadOnlyFileMode : RegularFileMode;
  return info;
}

std::int64_t FileReader::Read(std::uint64_t offset, std::uint8_t* data, std::size_t size) {
  if (File_ == -1) {
    Failure_ = Win32_Error_Text(ERROR_INVALID_HANDLE);
    return -1;
  }
  std::size_t got = 0;
  while (got < size) {
    OVERLAPPED at{};
    const std::uint64_t from = offset + got;
    at.Offset = static_cast<DWORD>(from);
    at.OffsetHigh = static_cast<DWORD>(from >> 32);
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - got, 1u << 30));
    if (!ReadFile(Handle_Of(File_), data + got, chunk, &n, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      Failure_ = Win32_Error_Text(GetLastError());
      return -1;
    }
    if (n == 0) break;
    got += n;
  }
  return static_cast<std::int64_t>(got);
}

}  // namespace dsz
