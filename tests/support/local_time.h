// A local date and time as the seconds since the epoch, for giving test files known times.
#pragma once

#include <ctime>

namespace test_support {

inline std::time_t Local_Time(int year, int month, int day, int hour, int minute, int second = 0) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;  // whatever daylight saving the date has
  return std::mktime(&tm);
}

}  // namespace test_support
