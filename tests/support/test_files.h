// Files of a given size and modification time for the folder-reading tests, and the local
// times to give them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "tests/support/temp_folder.h"

namespace test_support {

// Noon unless an hour is given, so that a date stays that date whatever the daylight saving.
inline std::time_t Local_Time(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

inline void Set_File_Time(const std::string& path, std::time_t when) {
#ifdef _WIN32
  // The C library there cannot set a folder's time; the system can, through a handle.
  const HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  const std::uint64_t steps = static_cast<std::uint64_t>(when) * 10000000 + 116444736000000000;
  const FILETIME written{static_cast<DWORD>(steps), static_cast<DWORD>(steps >> 32)};
  const bool set = SetFileTime(file, nullptr, nullptr, &written) != 0;
  CloseHandle(file);
  ASSERT_TRUE(set) << path;
#else
  std::error_code error;
  std::filesystem::last_write_time(
      path, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(when)), error);
  ASSERT_FALSE(error) << path << ": " << error.message();
#endif
}

// An empty file grown to Size, which takes no room on disk; modified at When unless that is 0.
inline void Make_Sized_File(const std::string& path, std::uintmax_t size = 0, std::time_t when = 0) {
  Write_File(path, "");
  std::error_code error;
  std::filesystem::resize_file(path, size, error);
  ASSERT_FALSE(error) << path << ": " << error.message();
  if (when != 0) Set_File_Time(path, when);
}

}  // namespace test_support
