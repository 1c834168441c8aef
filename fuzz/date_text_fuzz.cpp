// The date readers on arbitrary text: the first byte picks the format (unknown codes
// included), the rest is the text as a user might type it into a date field. Nothing may read
// outside the text; a rebuilt text has its format's shape; and a text that passes as valid
// names a day whose own text reads back as that day with the same parts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/dates.h"

namespace {

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

bool All_Digits(std::string_view s) { return s.find_first_not_of("0123456789") == std::string_view::npos; }

// Part widths of a rebuilt text, by format; 0 ends the list.
constexpr int Widths[7][3] = {{0, 0, 0}, {2, 2, 2}, {2, 2, 4}, {2, 2, 0}, {2, 4, 0}, {2, 2, 2}, {2, 2, 4}};

void Check_Normalised(std::string_view s, std::uint8_t format) {
  const std::string normal = ui::Date_Normalise(s, format);
  if (All_Digits(s)) {
    Check(normal == s);
    return;
  }
  if (format < 1 || format > 6) {
    Check(normal.empty());
    return;
  }
  std::size_t at = 0;
  for (int part = 0; part < 3 && Widths[format][part] != 0; ++part) {
    if (part > 0) {
      Check(at < normal.size() && normal[at] == '\\');
      ++at;
    }
    at += static_cast<std::size_t>(Widths[format][part]);
  }
  Check(at == normal.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t format = data[0] % 8;
  const std::string_view s(reinterpret_cast<const char*>(data + 1), size - 1);

  Check_Normalised(s, format);
  const std::uint16_t day = ui::Date_Day(s, format), month = ui::Date_Month(s, format),
                      year = ui::Date_Year(s, format);
  const bool valid = ui::Date_Text_Valid(s, format);
  const std::uint16_t n = ui::Text_To_Date(s, format);
  Check(All_Digits(ui::Date_Digits(s)));
  if (!valid) return 0;

  Check(format >= 1 && format <= 6);
  Check(day >= 1 && day <= 31 && month >= 1 && month <= 12 && year >= 1900 && year <= 2078);
  Check(n <= 65378);
  // Day 0 is 1 January 1900, which shows as no date.
  if (n == 0) {
    Check(day == 1 && month == 1 && year == 1900);
    Check(ui::Date_To_Text(n, format) == ui::Empty_Date_Text(format));
    return 0;
  }
  const std::string text = ui::Date_To_Text(n, format);
  for (const std::string& back : {text, ui::Date_Digits(text)}) {
    Check(ui::Date_Text_Valid(back, format));
    Check(ui::Text_To_Date(back, format) == n);
    Check(ui::Date_Day(back, format) == day);
    Check(ui::Date_Month(back, format) == month);
    Check(ui::Date_Year(back, format) == year);
  }
  return 0;
}
