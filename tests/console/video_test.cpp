/*
 * Checks the drawing routines by calling them and then reading back the characters and attributes
 * they left on the page. Coordinates are columns and rows counted from 1 on an 80-column, 25-row
 * page, and most calls take the foreground before the background. Tests that try several cases
 * call Start again between them to get a blank page. Dots or hash marks are often laid down first,
 * so that a cell written outside the intended area shows up.
 */
#include <string>
#include <vector>

#include "console_fixture.h"

namespace console {
namespace {

using VideoTest = ConsoleTest;

TEST_F(VideoTest, StartUpPointsVideoBaseAtThePageWithoutSnowChecks) {
  EXPECT_EQ(VideoBase, Page().Cells());
  EXPECT_EQ(Page().Rows(), 25);
  EXPECT_FALSE(CheckSnow);
  EXPECT_TRUE(ColorScreen);

  // Start has to follow the switch, because it works out the screen flags anew for a device
  // without colours.
  device_.Set_Colors(false);
  Start();
  EXPECT_FALSE(ColorScreen);
  EXPECT_FALSE(CheckSnow);
}

// The attribute is foreground + 16 * background, cut to a byte: 14 + 16 = 0x1E, and 8 + 256 = 264
// leaves 0x08.
TEST(MakeAttrTest, ForegroundLowNibbleBackgroundAboveAndBlinkSpill) {
  EXPECT_EQ(Make_Attr(14, 1), 0x1E);
  EXPECT_EQ(Make_Attr(7 + 128, 1), 0x97);
  // 7 - 128 is -121, which the cast turns into 135, the same byte as 7 + 128; both ways of asking
  // for blink must agree.
  EXPECT_EQ(Make_Attr(static_cast<std::uint8_t>(7 - 128), 1), 0x97);
  EXPECT_EQ(Make_Attr(0, 7), 0x70);
  EXPECT_EQ(Make_Attr(8, 16), 0x08);  // the background's fifth bit falls off the byte
}

// A count above 80 is not clamped to 80: it yields a single character.
TEST(CharStrTest, CountsUpTo80AndOneCharacterAbove) {
  EXPECT_EQ(Char_Str(0, '*'), "");
  EXPECT_EQ(Char_Str(1, '*'), "*");
  EXPECT_EQ(Char_Str(80, '*'), std::string(80, '*'));
  EXPECT_EQ(Char_Str(81, '*'), "*");
  EXPECT_EQ(Char_Str(255, '*'), "*");
}

TEST_F(VideoTest, WriteAtStoresCharacterAndAttributeAtTheCellOffset) {
  Write_At(3, 2, 0x1E, "Hi");
  // Column 3 of row 2 is cell 80 + 2 = 82, so in the byte check below its character is byte 164
  // and its attribute byte 165.
  const Cell* cell = VideoBase + (2 - 1) * 80 + (3 - 1);
  EXPECT_EQ(cell[0].Char, 'H');
  EXPECT_EQ(cell[0].Attr, 0x1E);
  EXPECT_EQ(cell[1].Char, 'i');
  EXPECT_EQ(cell[1].Attr, 0x1E);
  EXPECT_EQ(cell[2].Char, ' ');
  EXPECT_EQ(cell[2].Attr, 7);
  // The bytes lie as in PC video memory: character, then attribute.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(VideoBase);
  EXPECT_EQ(bytes[((2 - 1) * 80 + (3 - 1)) * 2], 'H');
  EXPECT_EQ(bytes[((2 - 1) * 80 + (3 - 1)) * 2 + 1], 0x1E);
}

TEST_F(VideoTest, LongTextIsCutTo80AndRunsOnIntoTheNextRow) {
  // Row 4 stays blank because the cut to 80 comes before writing; the other 20 characters are
  // lost, not wrapped.
  Write_At(1, 3, 0x70, std::string(100, 'x'));
  EXPECT_EQ(Text(3), std::string(80, 'x'));
  EXPECT_EQ(Text(4), std::string(80, ' '));

  // Six cells are left from column 75, so "012345" ends row 5 and "6789" continues at column 1 of
  // row 6.
  Write_Color(75, 5, 15, 4, "0123456789");
  EXPECT_EQ(Text(5, 75, 80), "012345");
  EXPECT_EQ(Text(6, 1, 5), "6789 ");
  EXPECT_EQ(At(4, 6).Attr, 0x4F);
}

TEST_F(VideoTest, WritesBeyondThePageAreDropped) {
  Write_At(70, 25, 7, std::string(80, 'z'));  // runs 69 cells past the last one
  EXPECT_EQ(Text(25, 70, 80), std::string(11, 'z'));
  // The offset would be (0 - 1) * 80 = -80; the text must vanish rather than be moved to row 1.
  Write_At(1, 0, 7, "before");  // row 0 lies before the page
  EXPECT_EQ(Text(1), std::string(80, ' '));
}

// The start is Left plus half the spare width, rounded down: "Hello" in 21 to 60 has 40 - 5 = 35
// spare, so 21 + 17 = 38. Text wider than the span starts at Left and runs past Right uncut.
TEST_F(VideoTest, WriteCenteredStartsAtTheMiddleOrAtLeft) {
  struct Case {
    std::uint8_t left, right;
    std::string text;
    int start;
  } cases[] = {
      {1, 10, "abc", 4},
      {1, 10, "abcd", 4},
      {1, 10, "0123456789", 1},
      {1, 10, "0123456789AB", 1},
      {21, 60, "Hello", 38},
      {10, 5, "x", 10},  // no room at all: at Left
  };
  for (const Case& c : cases) {
    // Without a fresh page, the 12 characters of the fourth case would still fill column 9, where
    // the last case expects a blank.
    Start();
    Write_Centered(c.left, c.right, 7, 14, 1, c.text);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Text(7, c.start, c.start + static_cast<int>(c.text.size()) - 1), c.text);
    // A text starting at column 1 has no left neighbour to check.
    if (c.start > 1) {
      EXPECT_EQ(At(c.start - 1, 7).Char, ' ');
    }
    EXPECT_EQ(At(c.start, 7).Attr, 0x1E);
  }
}

TEST_F(VideoTest, ClearAreaBlanksTheRectangleUpToColumn80) {
  for (int row = 4; row <= 6; ++row) Write_At(1, static_cast<std::uint8_t>(row), 7, std::string(80, '#'));
  // The right edge of 95 is cut to 80; carried on by cell offset, it would blank the first 15
  // columns of row 6.
  Clear_Area(70, 5, 95, 5, 0, 7);
  EXPECT_EQ(Text(5), std::string(69, '#') + std::string(11, ' '));
  EXPECT_EQ(At(70, 5).Attr, 0x70);
  EXPECT_EQ(At(80, 5).Attr, 0x70);
  EXPECT_EQ(Text(4), std::string(80, '#'));
  EXPECT_EQ(Text(6), std::string(80, '#'));  // not the next row either

  Clear_Area(3, 4, 5, 6, 1, 1);
  for (int row = 4; row <= 6; ++row) EXPECT_EQ(Text(row, 2, 6), "#   #") << row;

  Clear_Area(1, 6, 80, 4, 1, 1);  // rows upside down: nothing
  EXPECT_EQ(Text(4, 1, 2), "##");
}

// The frame's border as text rows, for a frame at (10, 5)-(14, 8).
std::vector<std::string> Frame_Rows() {
  std::vector<std::string> rows;
  // Takes columns 9 to 15 of rows 4 to 9, one cell more than the frame on each side, so spilled
  // characters are caught.
  for (int row = 4; row <= 9; ++row) rows.push_back(Screen_Page().Row_Text(row).substr(8, 7));
  return rows;
}

TEST_F(VideoTest, FrameStylesDrawTheirSixCharacters) {
  // Styles 1 to 4 select line-drawing sets, 0 draws blanks, and the other values here draw
  // themselves on all six positions.
  struct Case {
    std::uint16_t style;
    std::uint8_t tl, tr, bl, br, h, v;
  } cases[] = {
      {0, 32, 32, 32, 32, 32, 32},
      {1, 218, 191, 192, 217, 196, 179},
      {2, 201, 187, 200, 188, 205, 186},
      {3, 214, 183, 211, 189, 196, 186},
      {4, 213, 184, 212, 190, 205, 179},
      {5, 5, 5, 5, 5, 5, 5},
      {7, 7, 7, 7, 7, 7, 7},
      {'*', '*', '*', '*', '*', '*', '*'},
      {0x1000 + '+', '+', '+', '+', '+', '+', '+'},  // only the low byte counts
  };
  for (const Case& c : cases) {
    Start();
    for (int row = 4; row <= 9; ++row) Write_At(9, static_cast<std::uint8_t>(row), 7, ".......");
    Draw_Frame(10, 5, 14, 8, 15, 1, c.style);
    SCOPED_TRACE(c.style);
    const auto s = [](std::initializer_list<std::uint8_t> chars) {
      return std::string(chars.begin(), chars.end());
    };
    const std::vector<std::string> expected = {
        ".......",
        s({'.', c.tl, c.h, c.h, c.h, c.tr, '.'}),
        s({'.', c.v, '.', '.', '.', c.v, '.'}),
        s({'.', c.v, '.', '.', '.', c.v, '.'}),
        s({'.', c.bl, c.h, c.h, c.h, c.br, '.'}),
        ".......",
    };
    EXPECT_EQ(Frame_Rows(), expected);
    EXPECT_EQ(At(10, 5).Attr, 0x1F);
    EXPECT_EQ(At(14, 7).Attr, 0x1F);
    EXPECT_EQ(At(11, 6).Attr, 7);  // inside untouched
  }
}

TEST_F(VideoTest, NarrowFramesAndBoxes) {
  Write_At(1, 5, 7, std::string(20, '.'));
  Write_At(1, 6, 7, std::string(20, '.'));
  // Two columns by two rows leave no room for edges, so the horizontal and vertical loops must run
  // zero times.
  Draw_Frame(10, 5, 11, 6, 7, 0, 1);  // just the four corners
  EXPECT_EQ(Text(5, 9, 12), ".\xDA\xBF.");
  EXPECT_EQ(Text(6, 9, 12), ".\xC0\xD9.");

  Start();
  for (int row = 2; row <= 6; ++row) Write_At(1, static_cast<std::uint8_t>(row), 7, std::string(20, '.'));
  // Unlike Draw_Frame, Draw_Box also blanks its inside and gives it the box's attribute, 4 * 16 +
  // 14 = 0x4E.
  Draw_Box(3, 2, 8, 6, 14, 4, 2);
  EXPECT_EQ(Text(2, 2, 9), ".\xC9\xCD\xCD\xCD\xCD\xBB.");
  for (int row = 3; row <= 5; ++row) {
    EXPECT_EQ(Text(row, 2, 9), ".\xBA    \xBA.") << row;
    EXPECT_EQ(At(5, row).Attr, 0x4E);
  }
  EXPECT_EQ(Text(6, 2, 9), ".\xC8\xCD\xCD\xCD\xCD\xBC.");
}

// Here 6 and 8 give the single lines of style 1, and 7 and 9 the double lines of style 2, whereas
// Draw_Frame draws 7 as character 7. The two mappings must not be merged.
TEST(LineStyleTest, TableAndOwnCharacters) {
  struct Case {
    std::uint8_t style, h, v;
  } cases[] = {
      {0, 32, 32},    {1, 196, 179}, {6, 196, 179}, {8, 196, 179}, {3, 196, 186},
      {2, 205, 186},  {7, 205, 186}, {9, 205, 186}, {4, 205, 179}, {5, 5, 5},
      {10, 10, 10},   {'=', '=', '='}, {255, 255, 255},
  };
  for (const Case& c : cases) {
    const LineChars chars = Line_Chars(c.style);
    EXPECT_EQ(chars.Horizontal, c.h) << int(c.style);
    EXPECT_EQ(chars.Vertical, c.v) << int(c.style);
  }
}

TEST_F(VideoTest, LinesCoverTheSpanInEitherOrder) {
  // Both ends belong to the line: columns 10 to 20 are 11 cells, whichever end comes first.
  Draw_HLine(20, 10, 3, 7, 1, 1);
  EXPECT_EQ(Text(3, 9, 21), " " + std::string(11, '\xC4') + " ");
  EXPECT_EQ(At(10, 3).Attr, 0x17);
  Draw_HLine(10, 20, 4, 7, 1, 2);
  EXPECT_EQ(Text(4, 9, 21), " " + std::string(11, '\xCD') + " ");

  Draw_VLine(5, 12, 9, 7, 1, 7);
  // Style 0 draws blanks, so this line can be told from the page by its attribute alone; the loop
  // checks Attr for column 6 and Char for column 5.
  Draw_VLine(6, 9, 12, 7, 1, 0);
  for (int row = 8; row <= 13; ++row) {
    const bool inside = row >= 9 && row <= 12;
    EXPECT_EQ(At(5, row).Char, inside ? 0xBA : ' ') << row;
    EXPECT_EQ(At(6, row).Attr, inside ? 0x17 : 7) << row;
  }
}

}  // namespace
}  // namespace console
