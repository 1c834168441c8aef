// Dates as day numbers (days since 1 January 1900, which is 0 and also means "no date"; 31
// December 2078 is 65378) and as texts in six formats with two- or four-digit years.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

enum DateFormatCode : std::uint8_t {
  DateMonthDayYear = 1,      // MM/DD/YY
  DateMonthDayYear4 = 2,     // MM/DD/YYYY
  DateMonthYear = 3,         // MM/YY
  DateMonthYear4 = 4,        // MM/YYYY
  DateDayMonthYear = 5,      // DD/MM/YY
  DateDayMonthYear4 = 6,     // DD/MM/YYYY
};

// "MM/DD/YY" and the others, as the prompts name them; empty for an unknown code.
std::string_view Date_Format_Name(std::uint8_t format);
// What day 0 shows: the format's name with blanks for the letters.
std::string_view Empty_Date_Text(std::uint8_t format);

// With "/" between the parts.
std::string Date_To_Text(std::uint16_t day, std::uint8_t format);
// S without its non-digits.
std::string Date_Digits(std::string_view s);
// A text holding non-digits rebuilt into fixed-width parts joined by "\".
std::string Date_Normalise(std::string_view s, std::uint8_t format);
// The parts read from a date text, the year after the century rule.
std::uint16_t Date_Day(std::string_view s, std::uint8_t format);
std::uint16_t Date_Month(std::string_view s, std::uint8_t format);
std::uint16_t Date_Year(std::string_view s, std::uint8_t format);
bool Date_Text_Valid(std::string_view s, std::uint8_t format);
std::uint16_t Text_To_Date(std::string_view s, std::uint8_t format);

}  // namespace ui
