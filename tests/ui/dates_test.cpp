/*
 * Checks conversion between date texts and day numbers counted from 1 January 1900, in formats
 * numbered 1 to 6. A text may come with or without separators, and the readers of its parts, the
 * normaliser and the validity check are tried on both kinds. Day 0 doubles as the empty date, so
 * the round trips leave it out. The format numbers 0 and 7 stand for unknown formats, which give
 * empty texts, day 0 or an invalid verdict.
 */
#include "ui/dates.h"

#include <gtest/gtest.h>

#include <string>

#include "console/string_utilities.h"

namespace ui {
namespace {

TEST(DatesTest, NamedDayNumbers) {
  // 1900 is no leap year, so 1 March is 31 + 28 = 59, while 29 February 2000 is 36524 + 59 =
  // 36583. The last day, 65378, still fits 16 bits.
  struct Case {
    const char* text;  // MM/DD/YYYY
    std::uint16_t day;
  } cases[] = {
      {"01/01/1900", 0},     {"01/02/1900", 1},     {"01/31/1900", 30},    {"02/01/1900", 31},
      {"02/28/1900", 58},    {"03/01/1900", 59},    {"12/31/1999", 36523}, {"01/01/2000", 36524},
      {"02/29/2000", 36583}, {"12/31/2078", 65378},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text_To_Date(c.text, DateMonthDayYear4), c.day) << c.text;
    // Day 0 shows as the empty date.
    if (c.day != 0) {
      EXPECT_EQ(Date_To_Text(c.day, DateMonthDayYear4), c.text) << c.day;
    }
  }
  // A text without a day reads as the first of its month.
  EXPECT_EQ(Text_To_Date("0795", DateMonthYear), 34879);  // 1 July 1995
  EXPECT_EQ(Date_To_Text(36524, DateDayMonthYear), "01/01/00");
  EXPECT_EQ(Date_Digits(Date_To_Text(36524, DateDayMonthYear)), "010100");
  EXPECT_EQ(Date_To_Text(36524, DateMonthYear4), "01/2000");
  EXPECT_EQ(Date_To_Text(34879, DateMonthYear), "07/95");
}

// Every day of the range in every format: the text a day gives reads back as that day, with
// and without its separators. Two-digit years cover 1978..2077 only, so outside that window
// the text must read back as the same text a century away.
TEST(DatesTest, TextAndDayNumberAgreeOverTheWholeRange) {
  const std::uint8_t formats[] = {1, 2, 3, 4, 5, 6};
  for (std::uint32_t n = 1; n <= 65378; ++n) {
    const auto day = static_cast<std::uint16_t>(n);
    const std::string full = Date_To_Text(day, DateMonthDayYear4);
    // In MM/DD/YYYY the day stands at 3 and the year at 6, so these cuts hold for that format
    // alone.
    const bool firstOfMonth = full.substr(3, 2) == "01";
    const int year = console::Text_To_Int(full.substr(6, 4));
    const bool inWindow = year >= 1978 && year <= 2077;
    for (const std::uint8_t format : formats) {
      // With no day in the text, just the first of a month can come back as the same number.
      if ((format == DateMonthYear || format == DateMonthYear4) && !firstOfMonth) continue;
      const std::string text = Date_To_Text(day, format);
      const bool exact = format == 2 || format == 4 || format == 6 || inWindow;
      for (const std::string& s : {text, Date_Digits(text)}) {
        ASSERT_TRUE(Date_Text_Valid(s, format)) << "day " << n << " format " << int(format) << " '" << s << "'";
        const std::uint16_t back = Text_To_Date(s, format);
        if (exact) {
          ASSERT_EQ(back, day) << "format " << int(format) << " '" << s << "'";
        } else {
          // 2 January 1900 gives "01/02/00", which reads back as the year 2000, day 36525, and
          // that day's text is "01/02/00" again.
          ASSERT_EQ(Date_To_Text(back, format), text) << "day " << n << " format " << int(format);
        }
      }
    }
  }
}

TEST(DatesTest, CenturyRuleAndDigitsBeyondTheText) {
  // Two-digit years turn at 78: 77 is 2077 and 78 is 1978. In "0229" the year's digits are missing
  // and the last 9 fills both, giving 99 and so 1999. An empty text gives month 0, while a format
  // without a day still gives day 1.
  struct Case {
    const char* text;
    std::uint8_t format;
    std::uint16_t day, month, year;
  } cases[] = {
      {"010177", 1, 1, 1, 2077},
      {"010178", 1, 1, 1, 1978},
      {"010199", 1, 1, 1, 1999},
      {"010100", 5, 1, 1, 2000},
      {"01010999", 2, 1, 1, 2899},  // three digits: 1900 added
      {"01011000", 2, 1, 1, 1000},
      {"0795", 3, 1, 7, 1995},
      {"071995", 4, 1, 7, 1995},
      {"31121999", 6, 31, 12, 1999},
      // Fewer digits than the part needs: the last character stands in for the rest.
      {"0229", 1, 29, 2, 1999},
      {"1/2/3x", 2, 2, 1, 2000},  // "01\02\003x": the year's fourth digit is the 'x'
      {"", 1, 0, 0, 2000},
      {"", 3, 1, 0, 2000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Date_Day(c.text, c.format), c.day) << "'" << c.text << "' " << int(c.format);
    EXPECT_EQ(Date_Month(c.text, c.format), c.month) << "'" << c.text << "' " << int(c.format);
    EXPECT_EQ(Date_Year(c.text, c.format), c.year) << "'" << c.text << "' " << int(c.format);
  }
}

TEST(DatesTest, Normalise) {
  // A slash, dash, dot or space splits the parts, backslashes join them, and short parts get zeros
  // on the left. A part without digits becomes zeros.
  struct Case {
    const char* text;
    std::uint8_t format;
    const char* expected;
  } cases[] = {
      {"2/9/96", 1, "02\\09\\96"},
      {"12/31/2078", 2, "12\\31\\2078"},
      {"7/95", 3, "07\\95"},
      {"7-1995", 4, "07\\1995"},
      {"1.2.3", 5, "01\\02\\03"},
      {"3 12 1999", 6, "03\\12\\1999"},
      {"123/45678/19995", 2, "12\\45\\1999"},  // longer parts keep their first characters
      {"/", 1, "00\\00\\00"},
      {"ab", 3, "00\\00"},
      {"022996", 1, "022996"},  // digits only: unchanged
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Date_Normalise(c.text, c.format), c.expected) << "'" << c.text << "' " << int(c.format);
  }
}

TEST(DatesTest, Validity) {
  // The four-digit years fix the limits: 1 January 1900 and 31 December 2078 pass, the years 1899
  // and 2079 fail. 29 February passes for 1996 and 2000 but not for 1900, which divides by 100 and
  // not by 400.
  struct Case {
    const char* text;
    std::uint8_t format;
    bool valid;
  } cases[] = {
      {"022995", 1, false},   {"022996", 1, true},    {"02/29/96", 1, true},   {"2/9/96", 1, true},
      {"02291900", 2, false}, {"02292000", 2, true},  {"02281900", 2, true},   {"01011900", 2, true},
      {"043095", 1, true},    {"043195", 1, false},   {"013195", 1, true},     {"113195", 1, false},
      {"000195", 1, false},   {"130195", 1, false},   {"010095", 1, false},    {"013295", 1, false},
      {"12312078", 2, true},  {"01012079", 2, false}, {"01011899", 2, false},  {"1395", 3, false},
      {"021900", 4, true},    {"290296", 5, true},    {"290295", 5, false},    {"29021900", 6, false},
      {"", 1, false},         {"022996", 0, false},   {"022996", 7, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Date_Text_Valid(c.text, c.format), c.valid) << "'" << c.text << "' " << int(c.format);
  }
  // The first day passes and is day 0, which is also "no date".
  EXPECT_EQ(Text_To_Date("01011900", DateMonthDayYear4), 0);
}

TEST(DatesTest, NamesAndEmptyDates) {
  struct Case {
    std::uint8_t format;
    const char* name;
    const char* empty;
  } cases[] = {
      {1, "MM/DD/YY", "  /  /  "}, {2, "MM/DD/YYYY", "  /  /    "}, {3, "MM/YY", "  /  "},
      {4, "MM/YYYY", "  /    "},   {5, "DD/MM/YY", "  /  /  "},     {6, "DD/MM/YYYY", "  /  /    "},
      {0, "", ""},                 {7, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Date_Format_Name(c.format), c.name) << int(c.format);
    EXPECT_EQ(Empty_Date_Text(c.format), c.empty) << int(c.format);
    EXPECT_EQ(Date_To_Text(0, c.format), c.empty) << int(c.format);
    // The empty text keeps its separators between blanks; Date_Digits drops both, which leaves
    // nothing to read as a date.
    EXPECT_EQ(Date_Digits(Date_To_Text(0, c.format)), "") << int(c.format);
  }
  EXPECT_EQ(Date_To_Text(100, 7), "");
  EXPECT_EQ(Text_To_Date("010195", 7), 0);
}

}  // namespace
}  // namespace ui
