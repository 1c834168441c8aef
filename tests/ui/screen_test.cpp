/*
 * Checks what the screen calls leave on the text page: windows, titles, shadows, text, the hint
 * line and the cursor shape, and also the small string and path helpers. Columns and rows count
 * from 1, but a snapshot is one flat list from 0, so cell (x, y) is found at (y - 1) * 80 + x - 1.
 * An attribute is the background times 16 plus the foreground. The fixture has already started the
 * framework when a test begins.
 */
#include <string>

#include "platform/file_names.h"
#include "tests/ui/ui_fixture.h"
#include "ui/screen.h"

namespace ui {
namespace {

using ScreenTest = UiTest;

TEST_F(ScreenTest, WindowFillsFramesAndShadowsKeepingTheCharactersUnderTheShadow) {
  Paint_Pattern();
  // Attributes under the shadow whose shadows the table fixes: 15 -> 7, 7 -> 8, 30 -> 6.
  Page().At(11, 10).Attr = 15;
  // The window covers columns 10 to 20 and rows 5 to 9, so its shadow falls on column 21, rows 6
  // to 10, and on row 10, columns 11 to 21. One probe lies in each strip and one in the corner
  // they share.
  Page().At(21, 6).Attr = 7;
  Page().At(21, 10).Attr = 30;
  // Taken after the probes are set, so it holds the page just as the window finds it.
  const auto before = Snapshot();

  Open_Window(10, 5, 20, 9, 11, 0, 7, 1, "", 15, 0);

  const std::uint8_t frame = Attr(11, 0);
  const std::uint8_t fill = Attr(7, 1);
  for (int x = 11; x <= 19; ++x) {
    EXPECT_EQ(At(x, 5).Char, 205) << x;
    EXPECT_EQ(At(x, 9).Char, 205) << x;
  }
  for (int y = 6; y <= 8; ++y) {
    EXPECT_EQ(At(10, y).Char, 179) << y;
    EXPECT_EQ(At(20, y).Char, 179) << y;
    EXPECT_EQ(Text(y, 11, 19), std::string(9, ' '));
    for (int x = 11; x <= 19; ++x) EXPECT_EQ(At(x, y).Attr, fill);
  }
  EXPECT_EQ(At(10, 5).Char, 213);
  EXPECT_EQ(At(20, 5).Char, 184);
  EXPECT_EQ(At(10, 9).Char, 212);
  EXPECT_EQ(At(20, 9).Char, 190);
  for (auto [x, y] : {std::pair{10, 5}, {20, 5}, {10, 9}, {20, 9}, {15, 5}, {10, 7}}) EXPECT_EQ(At(x, y).Attr, frame);

  EXPECT_EQ(At(11, 10).Attr, 7);
  EXPECT_EQ(At(21, 6).Attr, 8);
  EXPECT_EQ(At(21, 10).Attr, 6);
  for (int x = 11; x <= 21; ++x) EXPECT_EQ(At(x, 10).Char, before[9 * 80 + x - 1].Char) << x;
  // The shadow is offset: the cells left of its row and above its column are untouched.
  EXPECT_EQ(At(10, 10).Attr, before[9 * 80 + 9].Attr);
  // One cell above the shadow's first row; the next check lies one column to its right, so the
  // shadow is one column wide.
  EXPECT_EQ(At(21, 5).Attr, before[4 * 80 + 20].Attr);
  EXPECT_EQ(At(22, 7).Attr, before[6 * 80 + 21].Attr);
}

// The background is dropped and a foreground above 8 loses 8: 30 is 14 on 1, and 14 - 8 gives 6.
// Foregrounds 0 to 7 become 8. So does 8 itself, where taking off 8 would leave black on black.
TEST_F(ScreenTest, ShadowDarkensBrightForegroundsAndGreysTheRestOnBlack) {
  const struct {
    std::uint8_t Attr, Shadow;
  } cases[] = {{15, 7}, {7, 8}, {30, 6}, {8, 8}, {9, 1}, {0, 8}, {0x9F, 7}, {0x70, 8}};
  for (const auto& c : cases) {
    Put_Attr(5, 5, c.Attr);
    EXPECT_EQ(Shadow_Of(5, 5), c.Shadow) << int(c.Attr);
  }
}

// '!' starts the title at x1 + 2 and '@' ends it at x2 - 2. '#' halves the length with the marker
// but without the added blanks: "#Centre" counts as 7 though 8 cells are shown, and a lone "#" as
// 1, giving 10 + 15 - 0 = 25. Without a marker no title is drawn.
TEST_F(ScreenTest, TitleIsPlacedByItsMarker) {
  const struct {
    const char* Title;
    int X1, X2;
    int Start;  // 0: no title
    const char* Shown;
  } cases[] = {
      {"!About", 25, 55, 27, " About "},
      {"@Right", 10, 40, 32, " Right "},       // ends at x2 - 2
      {"#Centre", 10, 40, 22, " Centre "},     // 10 + 30 div 2 - 7 div 2
      {"#Odd", 10, 41, 23, " Odd "},           // 10 + 31 div 2 - 4 div 2
      {"#", 10, 41, 25, "  "},
      {"!", 10, 40, 12, "  "},
      {"About", 10, 40, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    Open_Window(c.X1, 3, c.X2, 8, 11, 0, 7, 0, c.Title, 15, 4);
    // The frame between the corners, 29 cells for columns 10 to 40. Its first cell is column x1 +
    // 1, so a title starting at 32 goes in at offset 21.
    std::string top(static_cast<std::size_t>(c.X2 - c.X1 - 1), static_cast<char>(205));
    if (c.Start != 0) top.replace(static_cast<std::size_t>(c.Start - c.X1 - 1), std::string(c.Shown).size(), c.Shown);
    EXPECT_EQ(Text(3, c.X1 + 1, c.X2 - 1), top);
    if (c.Start != 0) {
      EXPECT_EQ(At(c.Start, 3).Attr, Attr(15, 4));
      EXPECT_EQ(At(c.Start + static_cast<int>(std::string(c.Shown).size()) - 1, 3).Attr, Attr(15, 4));
      EXPECT_EQ(At(c.Start - 1, 3).Attr, Attr(11, 0));
    }
  }
}

TEST_F(ScreenTest, TextWritesKeepTheCurrentColourAndStayOnThePage) {
  Set_Colors(3, 5);
  // Put_Text brings its own colours and must leave the current ones alone; Put_Char below uses the
  // current ones.
  Put_Text("abc", 14, 1, 5, 2);
  EXPECT_EQ(Text(2, 5, 7), "abc");
  EXPECT_EQ(At(5, 2).Attr, Attr(14, 1));
  EXPECT_EQ(Current_Color(), Attr(3, 5));
  Put_Char('z', 1, 1);
  EXPECT_EQ(At(1, 1).Attr, Attr(3, 5));

  // Past column 80 a text goes on in the next row, as in video memory; past the page's end
  // it is dropped.
  Put_Text("xyz", 7, 0, 80, 3);
  EXPECT_EQ(At(80, 3).Char, 'x');
  EXPECT_EQ(Text(4, 1, 2), "yz");
  // 'e' and 'n' fill the last two cells; 'd' would be cell 2001 of 2000. Reading that cell's
  // attribute gives 0.
  Put_Text("end", 7, 0, 79, 25);
  EXPECT_EQ(Text(25, 79, 80), "en");
  EXPECT_EQ(Get_Attr(81, 25), 0);
}

TEST_F(ScreenTest, HintLineIsPaddedAndClearedInItsColours) {
  Paint_Pattern();
  Show_Hint("Leave GIVRO Manager");
  EXPECT_EQ(Text(25, 2, 80), Pad_Right("Leave GIVRO Manager", 79));
  for (int x = 2; x <= 80; ++x) EXPECT_EQ(At(x, 25).Attr, Attr(7, 0)) << x;
  // The pattern puts 'A' + (1 + 25) % 26 here, which is 'A', so the painted cell has survived.
  EXPECT_EQ(At(1, 25).Char, 'A');  // column 1 is not the hint's

  // A foreign colour in the middle of the line shows whether clearing resets attributes as well as
  // characters.
  Page().At(40, 25).Attr = 0x1E;
  Clear_Hint();
  EXPECT_EQ(Text(25, 2, 80), std::string(79, ' '));
  EXPECT_EQ(At(40, 25).Attr, 7);
}

TEST_F(ScreenTest, CursorIsHiddenAtStartAndTheShapeFoundIsPutBack) {
  // SetUp has already started the framework, so it is reset first; the shape to be found must be
  // on the page before the next start.
  Reset_Framework();
  Page().CursorStart = 2;
  Page().CursorEnd = 9;
  Start_Framework();
  EXPECT_EQ(Page().CursorStart, 32);
  EXPECT_EQ(Page().CursorEnd, 0);
  Show_Cursor();
  EXPECT_EQ(Page().CursorStart, 2);
  EXPECT_EQ(Page().CursorEnd, 9);
}

TEST_F(ScreenTest, SmallStringAndPathOperations) {
  EXPECT_EQ(Pad_Right("ab", 4), "ab  ");
  // A text longer than the width is returned whole, not cut.
  EXPECT_EQ(Pad_Right("abcdef", 4), "abcdef");
  EXPECT_EQ(Num_Str(0), "0");
  EXPECT_EQ(Num_Str(-12), "-12");
  EXPECT_EQ(Num_Str(4000), "4000");
  const char separator = platform::Path_Separator();
  EXPECT_EQ(Add_Backslash("/srv/bbs"), "/srv/bbs" + std::string(1, separator));
  EXPECT_EQ(Add_Backslash("/srv/bbs/"), "/srv/bbs/");
  EXPECT_EQ(Add_Backslash(std::string("bbs") + separator), std::string("bbs") + separator);
  EXPECT_EQ(Program_Dir(), Program_Folder());
}

}  // namespace
}  // namespace ui
