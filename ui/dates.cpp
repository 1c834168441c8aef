/*
 * Converts between 16-bit day numbers and date texts in six numbered formats, and checks texts
 * that were typed. Reading goes through one path: a text with separators is rebuilt into
 * fixed-width parts, the digit table picks each part by its position, and the century rule
 * completes the year. Both directions count years from March, so the leap day falls at the end of
 * a year, and both treat January and February 1900 apart. Nothing is kept between calls, but
 * Text_To_Date does no checking, so Date_Text_Valid has to come first.
 */
#include "ui/dates.h"

#include <algorithm>
#include <array>

#include "console/string_utilities.h"

namespace ui {

namespace {

bool Is_Digit(char ch) { return ch >= '0' && ch <= '9'; }

bool Known_Format(std::uint8_t format) { return format >= 1 && format <= 6; }
bool Two_Digit_Year(std::uint8_t format) { return format == 1 || format == 3 || format == 5; }
bool Month_And_Year_Only(std::uint8_t format) { return format == 3 || format == 4; }

struct FormatInfo {
  std::string_view Name;
  std::string_view Empty;
};

// Indexed directly by format code, so the order must follow the codes; row 0 only fills the place
// of the unused code 0.
constexpr std::array<FormatInfo, 7> Formats = {{
    {"", ""},
    {"MM/DD/YY", "  /  /  "},
    {"MM/DD/YYYY", "  /  /    "},
    {"MM/YY", "  /  "},
    {"MM/YYYY", "  /    "},
    {"DD/MM/YY", "  /  /  "},
    {"DD/MM/YYYY", "  /  /    "},
}};

// First and last digit (1-based) of each part in a text of digits, by format; {0, 0} for the
// day of the month-and-year formats, which always read as day 1.
struct DigitRange {
  int First, Last;
};
struct FormatDigits {
  DigitRange Day, Month, Year;
};
// Positions count digits and not characters, so one row serves both 01021999 and 01\02\1999: in
// format 2 the month is 01, the day 02 and the year 1999.
constexpr std::array<FormatDigits, 7> Digits = {{
    {{0, 0}, {0, 0}, {0, 0}},
    {{3, 4}, {1, 2}, {5, 6}},
    {{3, 4}, {1, 2}, {5, 8}},
    {{0, 0}, {1, 2}, {3, 4}},
    {{0, 0}, {1, 2}, {3, 6}},
    {{1, 2}, {3, 4}, {5, 6}},
    {{1, 2}, {3, 4}, {5, 8}},
}};

// The n-th digit of S. A text that runs out of digits repeats its last character (whatever it
// is), and an empty one gives code 0: a short text then reads as 0 rather than as a
// neighbouring part.
char Digit_At(std::string_view s, int n) {
  int seen = 0;
  for (const char ch : s) {
    if (Is_Digit(ch) && ++seen == n) return ch;
  }
  return s.empty() ? '\0' : s.back();
}

// True for an empty text as well, which Date_Normalise therefore hands back empty.
bool All_Digits(std::string_view s) {
  for (const char ch : s) {
    if (!Is_Digit(ch)) return false;
  }
  return true;
}

// Digits First..Last of the normalised text as a number; anything not a digit gives 0.
std::uint16_t Read_Part(std::string_view s, std::uint8_t format, DigitRange range) {
  if (!Known_Format(format) || range.First == 0) return 0;
  const std::string text = Date_Normalise(s, format);
  std::string digits;
  for (int n = range.First; n <= range.Last; ++n) digits += Digit_At(text, n);
  return static_cast<std::uint16_t>(console::Text_To_Int(digits));
}

std::string_view Leading_Digits(std::string_view s) {
  std::size_t length = 0;
  while (length < s.size() && Is_Digit(s[length])) ++length;
  return s.substr(0, length);
}

// "0" in front of 0..9; longer numbers as they are.
std::string Two_Digits(std::int32_t value) {
  std::string text = console::Long_To_Text(value);
  return text.size() < 2 ? "0" + text : text;
}

}  // namespace

std::string_view Date_Format_Name(std::uint8_t format) {
  return Known_Format(format) ? Formats[format].Name : std::string_view();
}

std::string_view Empty_Date_Text(std::uint8_t format) {
  return Known_Format(format) ? Formats[format].Empty : std::string_view();
}

std::string Date_To_Text(std::uint16_t day, std::uint8_t format) {
  if (!Known_Format(format)) return {};
  // Day 0 stands for no date, so 1 January 1900 itself can't be shown.
  if (day == 0) return std::string(Formats[format].Empty);
  std::int32_t year = 1900, month = 0, dayOfMonth = 0;
  if (day <= 58) {
    // January and February 1900 lie before the leap day that 1900 lacks, which the
    // arithmetic below counts.
    month = day <= 30 ? 1 : 2;
    dayOfMonth = day <= 30 ? day + 1 : day - 30;
  } else {
    // Counts in quarter days from March 1900, with 1461 quarters to an average year. Day 59 gives
    // 3, which is year 1900 and day 0 of that year: 1 March.
    const std::int32_t t = 4 * static_cast<std::int32_t>(day) - 233;
    year = t / 1461 + 1900;
    const std::int32_t d5 = (t % 1461) / 4 * 5 + 2;
    // From March on, each five months hold 153 days (31, 30, 31, 30, 31), so dividing five times
    // the day of the year by 153 gives the month, 0 for March. Day 36524 leaves 306, then 1532, so
    // month 10 and day 1: January, which belongs to the next calendar year, 2000.
    const std::int32_t shifted = d5 / 153;
    dayOfMonth = (d5 % 153) / 5 + 1;
    if (shifted < 10) {
      month = shifted + 3;
    } else {
      month = shifted - 9;
      ++year;
    }
  }
  // 1900 shows as 00, just like 2000. Two digits lose the century: 1950 shows as 50, which
  // Date_Year reads as 2050.
  if (Two_Digit_Year(format)) {
    if (year >= 2000) {
      year -= 2000;
    } else if (year >= 1901) {
      year -= 1900;
    } else if (year >= 100) {
      year %= 100;
    }
  } else if (year < 1900) {
    year += year < 78 ? 2000 : 1900;
  }
  const std::string dd = Two_Digits(dayOfMonth), mm = Two_Digits(month), yy = Two_Digits(year);
  switch (format) {
    case 1:
    case 2:
      return mm + "/" + dd + "/" + yy;
    case 3:
    case 4:
      return mm + "/" + yy;
    default:
      return dd + "/" + mm + "/" + yy;
  }
}

std::string Date_Digits(std::string_view s) {
  std::string digits;
  for (const char ch : s) {
    if (Is_Digit(ch)) digits += ch;
  }
  return digits;
}

std::string Date_Normalise(std::string_view s, std::uint8_t format) {
  // Digits alone are taken as already laid out for the format. 01021999 read in format 1 takes
  // only digits 5 and 6 as the year, 19.
  if (All_Digits(s)) return std::string(s);
  std::string_view rest = s;
  const std::string_view part1 = Leading_Digits(rest).substr(0, 8);
  // Drops the part and the one character after it, whatever that is; the minimum keeps the cut
  // inside a text that ends early.
  rest.remove_prefix(std::min(rest.size(), part1.size() + 1));
  const std::string_view part2 = Leading_Digits(rest).substr(0, 8);
  rest.remove_prefix(std::min(rest.size(), part2.size() + 1));
  // Not limited to digits, unlike the first two parts; Digit_At passes over other characters when
  // it looks for a digit.
  const std::string_view part3 = rest.substr(0, 4);
  switch (format) {
    case 1:
    case 5:
      return console::Fit_Right(part1, 2, '0') + "\\" + console::Fit_Right(part2, 2, '0') + "\\" +
             console::Fit_Right(part3, 2, '0');
    case 2:
    case 6:
      return console::Fit_Right(part1, 2, '0') + "\\" + console::Fit_Right(part2, 2, '0') + "\\" +
             console::Fit_Right(part3, 4, '0');
    case 3:
      return console::Fit_Right(part1, 2, '0') + "\\" + console::Fit_Right(part2, 2, '0');
    case 4:
      return console::Fit_Right(part1, 2, '0') + "\\" + console::Fit_Right(part2, 4, '0');
    default:
      return {};
  }
}

std::uint16_t Date_Day(std::string_view s, std::uint8_t format) {
  if (Month_And_Year_Only(format)) return 1;
  // An unknown format falls back to row 0, which keeps the index inside the table; Read_Part then
  // returns 0.
  return Read_Part(s, format, Digits[Known_Format(format) ? format : 0].Day);
}

std::uint16_t Date_Month(std::string_view s, std::uint8_t format) {
  return Read_Part(s, format, Digits[Known_Format(format) ? format : 0].Month);
}

std::uint16_t Date_Year(std::string_view s, std::uint8_t format) {
  if (!Known_Format(format)) return 0;
  const std::uint16_t year = Read_Part(s, format, Digits[format].Year);
  // The century rule: 77 becomes 2077 and 78 becomes 1978. It goes by value and not by format, so
  // a year of 0005 in a four-digit format becomes 2005.
  if (year < 78) return static_cast<std::uint16_t>(year + 2000);
  if (year < 1000) return static_cast<std::uint16_t>(year + 1900);
  return year;
}

bool Date_Text_Valid(std::string_view s, std::uint8_t format) {
  if (!Known_Format(format)) return false;
  const std::uint16_t day = Date_Day(s, format), month = Date_Month(s, format), year = Date_Year(s, format);
  if (day < 1 || day > 31 || month < 1 || month > 12) return false;
  // The year already has its century here, so 1900 to 2078 pass. 2078 is the last year whose days
  // all fit in 16 bits.
  if (!(year <= 99 || year >= 1900) || year > 2078) return false;
  switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
      return day <= 30;
    case 2:
      // Dividing by 4 is enough within this range: 1900 is the only century year without a leap
      // day, as 2000 has one.
      return day <= 28 || (day == 29 && year != 1900 && year != 0 && year % 4 == 0);
    default:
      return true;
  }
}

// The inverse of Date_To_Text for a valid text; month-and-year formats give the first of the
// month. An impossible day runs on into the next month: 30 February 2001 gives 36950, the same as
// 2 March.
std::uint16_t Text_To_Date(std::string_view s, std::uint8_t format) {
  if (!Known_Format(format)) return 0;
  const std::int32_t day = Date_Day(s, format), month = Date_Month(s, format);
  std::int32_t year = Date_Year(s, format);
  if (year == 1900 && month <= 2) return static_cast<std::uint16_t>(month == 1 ? day - 1 : day + 30);
  std::int32_t shifted = 0;
  if (month > 2) {
    shifted = month - 3;
  } else {
    shifted = month + 9;
    --year;
  }
  // For 1 January 2000 the year is 1999 and the shifted month 10: 36159 + 306 + 1 + 58 = 36524.
  // Multiplying by 1461 before dividing by 4 keeps the leap days.
  const std::int32_t n = (year - 1900) * 1461 / 4 + (shifted * 153 + 2) / 5 + day + 58;
  return static_cast<std::uint16_t>(n);
}

}  // namespace ui
