/*
 * Pins the console's text helpers: fitting text to a width, trimming, letter searches and
 * conversions between numbers and text. Nearly every test runs a table of inputs and expected
 * results through a loop and streams the input into the expectation, so a failure names its row.
 * No state passes from one test to another. The readers of numbers come in two layers: the Text_To
 * functions give 0 for text that is no number, and the Parse functions tell that failure apart
 * from a real 0.
 */
#include "console/string_utilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace console {
namespace {

TEST(FitTest, LeftCentreAndRight) {
  struct Case {
    // The three fitters share one signature, so one table can drive them all through a pointer.
    // Too long a text loses its tail with Fit_Left and also with Fit_Right ("ABCDE" in 3 gives
    // "ABC"). Fit_Center cuts both ends: "ABCDEF" in 3 has 3 too many, drops 1 in front and 2
    // behind, and leaves "BCD". Spare fill splits the same way, the odd one going behind.
    std::string (*fit)(std::string_view, std::uint8_t, char);
    const char* name;
    std::string s;
    std::uint8_t width;
    char fill;
    std::string expected;
  } cases[] = {
      {Fit_Left, "left", "ABCDEF", 4, ' ', "ABCD"},
      {Fit_Left, "left", "AB", 4, '.', "AB.."},
      {Fit_Left, "left", "AB", 0, '.', ""},
      {Fit_Left, "left", "", 3, '-', "---"},
      {Fit_Center, "centre", "AB", 5, ' ', " AB  "},
      {Fit_Center, "centre", "AB", 6, '*', "**AB**"},
      {Fit_Center, "centre", "ABCDEFG", 3, ' ', "CDE"},
      {Fit_Center, "centre", "ABCDEF", 3, ' ', "BCD"},
      {Fit_Center, "centre", "AB", 0, ' ', ""},
      {Fit_Right, "right", "7", 2, '0', "07"},
      {Fit_Right, "right", "ABCDE", 3, ' ', "ABC"},
      {Fit_Right, "right", "ABC", 3, ' ', "ABC"},
      {Fit_Right, "right", "AB", 0, ' ', ""},
  };
  for (const Case& c : cases) {
    // The width is an eight-bit type, which a stream would print as a character; int makes it a
    // number.
    EXPECT_EQ(c.fit(c.s, c.width, c.fill), c.expected) << c.name << " '" << c.s << "' " << int(c.width);
  }
  // 255 is the largest width the parameter can carry, so these two lines check the upper end for
  // cutting and for filling.
  EXPECT_EQ(Fit_Left(std::string(300, 'x'), 255, ' '), std::string(255, 'x'));
  EXPECT_EQ(Fit_Center("", 255, '+'), std::string(255, '+'));
}

// A frame row names a path by its end: cut, it starts with the mark and keeps the file's
// name and the folders nearest it.
TEST(FitEndTest, LongTextKeepsItsEnd) {
  struct Case {
    std::string s;
    // The mark takes one column of the width. At 11 the other 10 hold "REPORT.ZIP"; at 16 the
    // other 15 hold "/one/REPORT.ZIP"; at 1 only the mark is left. Text that fits, such as the 13
    // characters in 13 columns, gets no mark.
    std::size_t width;
    std::string expected;
  } cases[] = {
      {"/a/REPORT.ZIP", 13, "/a/REPORT.ZIP"},
      {"/long/one/REPORT.ZIP", 11, "\xAEREPORT.ZIP"},
      {"/long/one/REPORT.ZIP", 16, "\xAE/one/REPORT.ZIP"},
      {"ABC", 1, "\xAE"},
      {"ABC", 0, ""},
      {"", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Fit_End(c.s, c.width), c.expected) << "'" << c.s << "' " << c.width;
}

TEST(TrimCharTest, Modes) {
  struct Case {
    // The mode picks where ch is removed, in either letter case: B at both ends, L in front, R
    // behind, A everywhere, the middle included. An unknown mode such as X returns the text
    // unchanged.
    char mode, ch;
    std::string s, expected;
  } cases[] = {
      {'b', '0', "00120", "12"},  {'B', '0', "00120", "12"}, {'L', '0', "00120", "120"},
      {'l', '0', "000", ""},      {'R', '0', "00120", "0012"}, {'r', ' ', "ab  ", "ab"},
      {'A', ' ', " a b ", "ab"},  {'a', 'x', "xxaxxbx", "ab"}, {'X', '0', "00120", "00120"},
      {'B', '_', "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Trim_Char(c.mode, c.ch, c.s), c.expected) << c.mode << " '" << c.ch << "' '" << c.s << "'";
  }
}

TEST(LetterTest, UpperCaseAndHotLetters) {
  EXPECT_EQ(Upper_Text("exit \x81 z{a}"), "EXIT \x81 Z{A}");  // code page 437 letters stay
  // Positions count from 1, which leaves 0 free to mean that nothing was found.
  EXPECT_EQ(First_Upper_Pos("eXit"), 2);
  EXPECT_EQ(First_Upper_Char("eXit"), 'X');
  EXPECT_EQ(First_Upper_Pos("exit"), 0);
  EXPECT_EQ(First_Upper_Char("exit"), '\0');
  EXPECT_EQ(First_Upper_Pos(""), 0);
  EXPECT_EQ(First_Upper_Pos("\x8E" "1Q"), 3);  // only A-Z count
  EXPECT_EQ(Last_Char_Pos('\\', "C:\\DOS\\X.COM"), 7);
  EXPECT_EQ(Last_Char_Pos('/', "/bbs/files/a.zip"), 11);
  EXPECT_EQ(Last_Char_Pos('\\', ""), 0);
  EXPECT_EQ(Last_Char_Pos('.', "README"), 0);
}

TEST(NumberTextTest, WholeNumbers) {
  EXPECT_EQ(Long_To_Text(0), "0");
  EXPECT_EQ(Long_To_Text(1234567), "1234567");
  EXPECT_EQ(Long_To_Text(-42), "-42");
  // The smallest value has no positive counterpart in 32 bits, so a conversion that negates first
  // and then writes digits would overflow here.
  EXPECT_EQ(Long_To_Text(INT32_MIN), "-2147483648");

  // The whole text has to be a number: a blank on either side, a second sign or a trailing letter
  // gives 0. So does a value outside 32 bits, where 2147483647 is still read and 2147483648 is
  // not.
  struct Case {
    std::string s;
    std::int32_t value;
  } cases[] = {
      {"", 0},       {"12a", 0},     {"-5", -5},       {"+7", 7},        {"-", 0},
      {" 5", 0},     {"5 ", 0},      {"$1F", 0},       {"+-5", 0},       {"1.5", 0},
      {"2147483647", 2147483647},    {"-2147483648", INT32_MIN},         {"2147483648", 0},
      {"99999999999", 0},            {"007", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(Text_To_Long(c.s), c.value) << "'" << c.s << "'";
  EXPECT_EQ(Text_To_Int(""), 0);
  EXPECT_EQ(Text_To_Int("12a"), 0);
  EXPECT_EQ(Text_To_Int("-5"), -5);
  EXPECT_EQ(Text_To_Int("32767"), 32767);
  EXPECT_EQ(Text_To_Int("65537"), 1);  // the low 16 bits
  // 40000 is above 32767, so its 16 bits read as a signed number give 40000 - 65536 = -25536.
  EXPECT_EQ(Text_To_Int("40000"), -25536);
}

TEST(NumberTextTest, RealsToText) {
  struct Case {
    double r;
    // 255 asks for as many decimals as the number needs, so 3 stays "3"; any other count here is
    // fixed, so 12.5 with 2 becomes "12.50". A result that rounds to zero loses its sign: -0.4
    // with 0 decimals is "0".
    std::uint8_t decimals;
    std::string expected;
  } cases[] = {
      {12.5, 255, "12.5"}, {40, 0, "40"},      {3, 255, "3"},          {0.1, 255, "0.1"},
      {-0.25, 255, "-0.25"}, {1234567.891, 255, "1234567.891"},       {0, 255, "0"},
      {12.5, 2, "12.50"},  {-3.14159, 3, "-3.142"}, {-0.4, 0, "0"},  {7, 1, "7.0"},
      {1e15, 255, "1000000000000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(Real_To_Text(c.r, c.decimals), c.expected) << c.r << " " << int(c.decimals);
  // Written out, 1e300 has 301 digits; the result must still keep within 255 characters.
  EXPECT_LE(Real_To_Text(1e300, 0).size(), 255u);
}

TEST(NumberTextTest, TextToReal) {
  // "inf", "nan" and "0x10" are forms the C library's strtod accepts, so the rows hold the reader
  // to plain decimal notation.
  struct Case {
    std::string s;
    double value;
  } cases[] = {
      {"", 0},       {".", 0},       {".5", 0.5},     {"-.5", -0.5},   {"12.", 12},
      {"12.25", 12.25}, {"-3", -3},  {"1E3", 1000},   {"2.5e-1", 0.25}, {"+4", 4},
      {"abc", 0},    {"1.2.3", 0},   {" 1", 0},       {"inf", 0},      {"nan", 0},
      {"0x10", 0},   {"1e", 0},      {"1e999", 0},    {"-", 0},        {"-.", 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(Text_To_Real(c.s), c.value) << "'" << c.s << "'";
}

// What the conversions read as 0 because it is no number fails here, and leaves the value.
TEST(NumberTextTest, ParseTellsAFailureFromZero) {
  struct Case {
    std::string s;
    bool ok;
  } cases[] = {
      {"0", true}, {"-0", true}, {"+7", true}, {"", false}, {"-", false}, {"12a", false}, {"2147483648", false},
  };
  for (const Case& c : cases) {
    // No row parses to 99, so finding it afterwards shows that a failed parse did not touch the
    // variable.
    std::int32_t value = 99;
    EXPECT_EQ(Parse_Long(c.s, value), c.ok) << "'" << c.s << "'";
    EXPECT_EQ(value, c.ok ? Text_To_Long(c.s) : 99) << "'" << c.s << "'";
  }
  // The two ends of the range differ: "1e-400" is too small for a double and still counts as a
  // number, while "1e999" is too large and fails. A lone "." passes as zero.
  struct RealCase {
    std::string s;
    bool ok;
  } reals[] = {
      {"0", true}, {".", true}, {"-.5", true}, {"1e-400", true}, {"", false}, {"1.2.3", false}, {"1e999", false},
  };
  for (const RealCase& c : reals) {
    double value = 99;
    EXPECT_EQ(Parse_Real(c.s, value), c.ok) << "'" << c.s << "'";
    EXPECT_DOUBLE_EQ(value, c.ok ? Text_To_Real(c.s) : 99) << "'" << c.s << "'";
  }
}

}  // namespace
}  // namespace console
