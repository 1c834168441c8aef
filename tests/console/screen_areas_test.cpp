/*
 * Checks the copies between the screen page and caller buffers, the cursor calls and Prompt_Wait.
 * Tests that must prove the page came back fill it with a pattern, keep a snapshot from
 * Page_Cells, draw over the page and compare. Columns and rows count from 1, while snapshots and
 * buffers count cells from 0, row by row.
 */
#include <array>
#include <string>
#include <vector>

#include "console_fixture.h"

namespace console {
namespace {

using ScreenAreasTest = ConsoleTest;

// Every cell of the page different, so that a misplaced copy shows.
void Fill_Pattern() {
  // Within a row the characters differ because 80 columns are fewer than 90; between rows the
  // attribute differs. Cells (1, 2) and (2, 1) both hold '$', but with attributes 2 and 1.
  for (int row = 1; row <= Screen_Page().Rows(); ++row)
    for (int col = 1; col <= ScreenColumns; ++col)
      Screen_Page().At(col, row) = Cell{static_cast<std::uint8_t>('!' + (col + row) % 90),
                                        static_cast<std::uint8_t>(row)};
}

// A cell as one comparable value: character, then attribute.
int Word(const Cell& cell) { return cell.Char << 8 | cell.Attr; }

std::vector<int> Page_Cells() {
  std::vector<int> words;
  for (int i = 0; i < Screen_Page().Rows() * ScreenColumns; ++i) words.push_back(Word(Screen_Page().Cells()[i]));
  return words;
}

TEST_F(ScreenAreasTest, StartUpSetsRowsAndShadow) {
  EXPECT_EQ(ScreenRows, 25);
  EXPECT_EQ(ShadowAttr, 8);
  // 25 rows of 80 cells at two bytes each, so a Cell must have no padding.
  EXPECT_EQ(ScreenRows * ScreenColumns * sizeof(Cell), 4000u);
}

TEST_F(ScreenAreasTest, SaveThenRestoreUndoesWhateverWasDrawn) {
  Fill_Pattern();
  const std::vector<int> before = Page_Cells();
  std::array<Cell, 30> buffer{};  // 10 x 3 cells, 60 bytes
  static_assert(sizeof(buffer) == 60);
  // Both corners belong to the area: columns 10 to 19 and rows 5 to 7 make the 30 cells of the
  // buffer.
  Save_Area(10, 5, 19, 7, buffer.data());
  Draw_Box(8, 4, 22, 9, 15, 1, 2);
  Write_At(10, 6, 0x4F, "overwritten");
  Restore_Area(10, 5, 19, 7, buffer.data());
  Draw_Box(8, 4, 22, 9, 15, 1, 2);  // the frame itself lies outside the saved area
  // The second restore from one save shows that restoring leaves the buffer as it was.
  Restore_Area(10, 5, 19, 7, buffer.data());
  for (int row = 5; row <= 7; ++row)
    for (int col = 10; col <= 19; ++col)
      EXPECT_EQ(Word(Screen_Page().At(col, row)), before[(row - 1) * 80 + (col - 1)]) << col << "," << row;
}

TEST_F(ScreenAreasTest, BufferHoldsTheAreaRowByRow) {
  Write_At(1, 1, 0x11, "ab");
  Write_At(1, 2, 0x22, "cd");
  std::array<Cell, 5> buffer{};
  // A guard behind the four cells of the 2 x 2 area; a save that wrote too far would overwrite it.
  buffer[4] = Cell{'#', 0};
  Save_Area(1, 1, 2, 2, buffer.data());
  const std::string chars{char(buffer[0].Char), char(buffer[1].Char), char(buffer[2].Char),
                          char(buffer[3].Char), char(buffer[4].Char)};
  EXPECT_EQ(chars, "abcd#");
  EXPECT_EQ(buffer[1].Attr, 0x11);
  EXPECT_EQ(buffer[2].Attr, 0x22);

  std::array<Cell, 4> untouched{};
  untouched.fill(Cell{'#', 0});
  Save_Area(5, 1, 4, 2, untouched.data());  // X2 < X1
  Save_Area(1, 3, 2, 2, untouched.data());  // Y2 < Y1
  // Corners in the wrong order copy nothing in either direction. Otherwise '#' would appear in
  // columns 4 and 5 of row 1, which the last check reads.
  Restore_Area(5, 1, 4, 2, untouched.data());
  EXPECT_EQ(untouched[0].Char, '#');
  EXPECT_EQ(Text(1, 1, 5), "ab   ");
}

TEST_F(ScreenAreasTest, WholeScreenCopiesAndTheirLimits) {
  Fill_Pattern();
  const std::vector<int> before = Page_Cells();
  std::vector<Cell> saved(ScreenRows * ScreenColumns);
  // The count is in cells, not bytes: 2000 for the whole page.
  Copy_From_Screen(VideoBase, saved.data(), static_cast<std::uint16_t>(saved.size()));
  Clear_Area(1, 1, 80, 25, 7, 0);
  // A count of 0 must copy nothing, so the cleared row stays blank.
  Copy_To_Screen(saved.data(), VideoBase, 0);
  EXPECT_EQ(Text(1), std::string(80, ' '));
  Copy_To_Screen(saved.data(), VideoBase, static_cast<std::uint16_t>(saved.size()));
  EXPECT_EQ(Page_Cells(), before);

  // A run that would pass the page's last cell stops there.
  std::vector<Cell> big(100, Cell{'@', 0x70});
  // Cell 1990 is column 71 of row 25 (24 * 80 + 70), so only 10 of the 100 cells fit.
  Copy_To_Screen(big.data(), VideoBase + 1990, 100);
  EXPECT_EQ(Text(25, 71, 80), std::string(10, '@'));
  std::vector<Cell> out(100, Cell{'-', 0});
  // Five cells remain from 1995 on: out[0] to out[4] are filled and the rest keep their '-'.
  Copy_From_Screen(VideoBase + 1995, out.data(), 100);
  EXPECT_EQ(out[4].Char, '@');
  EXPECT_EQ(out[5].Char, '-');
}

TEST_F(ScreenAreasTest, CursorPositionRoundTripsAndStaysOnScreen) {
  std::uint8_t col = 0, row = 0, top = 0, bottom = 0;
  Set_Cursor_Pos(5, 3);
  Get_Cursor(col, row, top, bottom);
  EXPECT_EQ(col, 5);
  EXPECT_EQ(row, 3);
  Goto_XY(80, 25);
  Get_Cursor(col, row, top, bottom);
  EXPECT_EQ(col, 80);
  EXPECT_EQ(row, 25);
  // Positions off the screen are ignored, not pulled to the edge: clamping (1, 26) would have left
  // the cursor in column 1.
  Goto_XY(81, 1);
  Goto_XY(1, 26);
  Goto_XY(0, 5);
  Get_Cursor(col, row, top, bottom);
  EXPECT_EQ(col, 80);
  EXPECT_EQ(row, 25);
}

TEST_F(ScreenAreasTest, CursorShapesOnColourAndMonochrome) {
  struct Case {
    const char* name;
    void (*operation)();
    std::uint8_t colourTop, colourBottom, monoTop, monoBottom;
    bool hidden;
  } cases[] = {
      {"normal", Cursor_Normal, 6, 7, 12, 13, false},
      {"half", Cursor_Half, 4, 7, 8, 13, false},
      {"block", Cursor_Block, 0, 7, 0, 13, false},
      {"off", Cursor_Off, 0, 0, 0, 0, true},
  };
  for (bool colour : {true, false}) {
    // Set before Start, so that the console starts anew on the device with this setting.
    device_.Set_Colors(colour);
    Start();
    for (const Case& c : cases) {
      c.operation();
      std::uint8_t col, row, top, bottom;
      Get_Cursor(col, row, top, bottom);
      SCOPED_TRACE(std::string(c.name) + (colour ? " colour" : " mono"));
      EXPECT_EQ(top, colour ? c.colourTop : c.monoTop);
      EXPECT_EQ(bottom, colour ? c.colourBottom : c.monoBottom);
      EXPECT_EQ(Page().Cursor_Hidden(), c.hidden);
    }
  }
}

TEST_F(ScreenAreasTest, ShapeZeroZeroHidesAndLinesAreMasked) {
  Set_Cursor_Shape(0, 0);
  EXPECT_TRUE(Page().Cursor_Hidden());
  Set_Cursor_Shape(0x26, 0x17);
  std::uint8_t col, row, top, bottom;
  Get_Cursor(col, row, top, bottom);
  EXPECT_EQ(top, 6);
  EXPECT_EQ(bottom, 7);
  Set_Cursor_Shape(6, 7);
  EXPECT_FALSE(Page().Cursor_Hidden());
}

// Prompt_Wait puts the cells back before it returns, so the message has to be caught during the
// wait. KeyHook does that when the key arrives.
std::string RowDuringWait;
int PromptRow = 0;

TEST_F(ScreenAreasTest, PromptWaitShowsTheMessageAndPutsBackTheCells) {
  Fill_Pattern();
  const std::vector<int> before = Page_Cells();
  Set_Cursor_Pos(7, 7);
  PromptRow = 10;
  KeyHook = [](std::uint8_t&) { RowDuringWait = Screen_Page().Row_Text(PromptRow); };
  device_.Queue_Char('y');
  std::uint8_t key = 0;
  // Ten characters more than row 10 holds; the whole page must still come back.
  const std::string message = std::string(80, 'M') + "0123456789";
  Prompt_Wait(1, 10, 14, 4, message, key);
  EXPECT_EQ(key, 'y');
  EXPECT_EQ(RowDuringWait, std::string(80, 'M'));
  EXPECT_EQ(Page_Cells(), before);
  std::uint8_t col, row, top, bottom;
  Get_Cursor(col, row, top, bottom);
  EXPECT_EQ(col, 7);
  EXPECT_EQ(row, 7);

  // A message that runs on into the next row comes back from both rows.
  device_.Queue_Scan(0x3B);
  // Columns 75 to 80 take the first six characters, and the other four go on into row 13.
  Prompt_Wait(75, 12, 14, 4, "0123456789", key);
  EXPECT_EQ(key, 187);
  EXPECT_EQ(Page_Cells(), before);
}

}  // namespace
}  // namespace console
