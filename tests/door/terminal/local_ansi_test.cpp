/*
 * Feeds bytes one at a time to the local screen's ANSI interpreter and looks at the page it draws
 * on. The page holds the cells and the cursor while LocalAnsi holds the colour and any unfinished
 * sequence, so the tests compare text, cursor and attributes separately. A test may also move the
 * page's cursor directly, as the interpreter reads it from there.
 */
#include "door/terminal/local_ansi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/door/terminal/printable.h"

namespace door {
namespace {

using door_test::Printable;

// The page as text, one line per row, trailing spaces cut, trailing empty rows left out.
std::string Dump(const platform::TextPage& page) {
  std::vector<std::string> rows;
  for (int r = 1; r <= page.Rows(); ++r) {
    std::string text = page.Row_Text(r);
    // On a blank row find_last_not_of returns npos, and adding 1 wraps it to 0, so the row becomes
    // an empty string.
    rows.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::string dump;
  for (const auto& row : rows) dump += row + "\n";
  return dump;
}

void Feed(LocalAnsi& screen, std::string_view bytes) {
  for (const char ch : bytes) screen.Put(static_cast<std::uint8_t>(ch));
}

TEST(LocalAnsiTest, SequencesOfAWelcomeScreenAreCarriedOut) {
  struct Case {
    std::string Input;
    std::string Dump;
    int Column, Row;
  };
  // In the third case x lands in column 5 of row 3 and leaves the cursor in column 6; one row up y
  // goes there, and two rows down z goes into column 7, which ends at (8,4).
  const std::vector<Case> cases = {
      {"ab\r\ncd", "ab\ncd\n", 3, 2},
      {"abc\x1b[2Dx", "axc\n", 3, 1},
      {"\x1b[3;5Hx\x1b[Ay\x1b[2Bz", "\n     y\n    x\n      z\n", 8, 4},
      {"\x1b[5Cx\x1b[99Cy", "     x" + std::string(73, ' ') + "y\n", 1, 2},  // wraps after column 80
      {"\x1b[10;10f\x1b[Hx", "x\n", 2, 1},
      {"\x1b[;3Hx\x1b[2;Hy", "  x\ny\n", 2, 2},
      {"abc\x1b[2J", "", 1, 1},
      {"abc\x1b[JXY", "abcXY\n", 6, 1},  // only the whole-screen clear is carried out
      {"abcdef\x1b[1;3H\x1b[K", "ab\n", 3, 1},
      {"1\r\n2\r\n3\x1b[2;1H\x1b[L", "1\n\n2\n3\n", 1, 2},
      {"1\r\n2\r\n3\x1b[1;1H\x1b[2M", "3\n", 1, 1},
      {"\x1b[5;5Hab\x1b[s\x1b[1;1Hx\x1b[uc", "x\n\n\n\n    abc\n", 8, 5},
      {"a\x1b[?25lb\x1b[=3hc\x1b[1 qd", "abcd\n", 5, 1},  // kinds we do not carry out are swallowed
      {"a\x1b" "b", "ab\n", 3, 1},                          // ESC without "[" is dropped
      {"a\x1b[1\r", "a\n", 1, 1},                          // a control byte ends a sequence
      {"\tx\b\by", "       yx\n", 9, 1},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(Printable(test.Input));
    platform::TextPage page;
    LocalAnsi screen(page);
    Feed(screen, test.Input);
    EXPECT_EQ(Printable(Dump(page)), Printable(test.Dump));
    EXPECT_EQ(page.CursorColumn, test.Column);
    EXPECT_EQ(page.CursorRow, test.Row);
  }
}

TEST(LocalAnsiTest, RenditionMapsAnsiColoursToPcColours) {
  struct Case {
    std::string Parameters;
    std::uint8_t Attribute;
  };
  // ANSI and the PC number red and blue, and the mixtures with them, differently: cyan 36 becomes
  // 3 and red background 41 becomes 4, hence 0x43. Reverse swaps the two halves, and 8 hides text
  // by giving it the background's colour.
  const std::vector<Case> cases = {
      {"", 7}, {"0", 7}, {"1", 0x0F}, {"1;31", 0x0C}, {"34", 0x01}, {"36;41", 0x43},
      {"33;44;1", 0x1E}, {"5", 0x87}, {"1;5;37;40", 0x8F}, {"30;47", 0x70}, {"1;34;0;32", 0x02},
      {"1;22", 0x07}, {"35;7", 0x50}, {"31;42;8", 0x22}, {"1;31;39;49", 0x0F}, {"4;99", 0x07},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.Parameters);
    platform::TextPage page;
    LocalAnsi screen(page);
    bool ended = false;
    // Only the result for the last byte counts: Put has to report that the final m ended the
    // sequence.
    for (const char ch : "\x1b[" + test.Parameters + "m") ended = screen.Put(static_cast<std::uint8_t>(ch));
    EXPECT_TRUE(ended);
    EXPECT_EQ(screen.Attribute(), test.Attribute);
    screen.Put('x');
    EXPECT_EQ(page.At(1, 1).Attr, test.Attribute);
  }
}

TEST(LocalAnsiTest, BottomRowScrollsAndClearsUseTheCurrentAttribute) {
  platform::TextPage page;
  LocalAnsi screen(page);
  Feed(screen, "top\x1b[25;1Hbottom\x1b[44m\r\nnew");
  EXPECT_EQ(page.Row_Text(1).substr(0, 3), "   ");
  EXPECT_EQ(page.Row_Text(24).substr(0, 6), "bottom");
  EXPECT_EQ(page.Row_Text(25).substr(0, 3), "new");
  // Nothing was written in this column; the row scrolled in takes its blue background from the
  // attribute in force.
  EXPECT_EQ(page.At(70, 25).Attr, 0x17);
  // The bottom-right cell scrolls as the console does.
  Feed(screen, "\x1b[25;80HZ");
  EXPECT_EQ(page.At(80, 24).Char, 'Z');
  EXPECT_EQ(page.CursorRow, 25);
  EXPECT_EQ(page.CursorColumn, 1);
}

TEST(LocalAnsiTest, CursorSetOutsideThePageIsBroughtBack) {
  platform::TextPage page;
  LocalAnsi screen(page);
  page.CursorColumn = 200;
  page.CursorRow = -4;
  // The cursor is first brought to (80,1), so x fills the last column and wraps to row 2 before
  // the clear runs.
  Feed(screen, "x\x1b[K");
  EXPECT_EQ(page.At(80, 1).Char, 'x');
  EXPECT_EQ(page.CursorRow, 2);
}

}  // namespace
}  // namespace door
