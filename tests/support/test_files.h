// Files of a given size and modification time for the folder-reading tests, and the local
// times to give them.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>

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
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// An empty file grown to Size, which takes no room on disk; modified at When unless that is 0.
inline void Make_Sized_File(const std::string& path, off_t size = 0, std::time_t when = 0) {
  Write_File(path, "");
  ASSERT_EQ(truncate(path.c_str(), size), 0) << path;
  if (when != 0) Set_File_Time(path, when);
}

}  // namespace test_support
