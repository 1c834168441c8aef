/*
 * Copies rectangles of cells between the text page and callers' buffers, and sets the cursor's
 * place and shape. Area copies go row by row through For_Area_Rows, which skips rows starting off
 * the page, and then through the two copy functions, which stop at the page's end. Prompt_Wait
 * uses the same path to put back what its message covered. The page must exist before
 * Init_Screen_Areas, which reads its row count.
 */
#include "console/screen_areas.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

#include "console/keyboard.h"

namespace console {

std::uint8_t ScreenRows = 25;
std::uint8_t ShadowAttr = 8;

namespace {

// Bit 5 of the VGA cursor start register turns the cursor off.
constexpr std::uint8_t HiddenCursorStart = 0x20;

struct CursorShape {
  std::uint8_t Top, Bottom;
};
// Colour screens have 8 scan lines a cell, monochrome ones 14.
constexpr CursorShape NormalShape[2] = {{12, 13}, {6, 7}};
// Index 0 is monochrome and 1 is colour, as Set_Shape picks them.
constexpr CursorShape HalfShape[2] = {{8, 13}, {4, 7}};
constexpr CursorShape BlockShape[2] = {{0, 13}, {0, 7}};

// How many cells from Screen on lie inside the page, so that no copy passes its end;
// Cells unchanged for an address outside the page.
std::size_t Inside_Page(const Cell* screen, std::size_t cells) {
  if (VideoBase == nullptr) return cells;
  const Cell* end = VideoBase + static_cast<std::size_t>(Screen_Page().Rows()) * ScreenColumns;
  // std::less orders pointers even when they belong to different objects, as a caller's buffer and
  // the page do; the built-in < does not promise that.
  const std::less<const Cell*> before;
  if (before(screen, VideoBase) || before(end, screen)) return cells;
  return std::min(cells, static_cast<std::size_t>(end - screen));
}

// The screen cells of one row of an area, from its column X1 on, or nullptr when the
// row starts outside the page.
Cell* Row_Start(int x1, int row) {
  if (VideoBase == nullptr) return nullptr;
  // Only the starting cell is checked, as a linear offset: on 80 columns, column 81 of row 1 is
  // offset 80, the first cell of row 2.
  const long offset = static_cast<long>(row - 1) * ScreenColumns + (x1 - 1);
  if (offset < 0 || offset >= static_cast<long>(Screen_Page().Rows()) * ScreenColumns) return nullptr;
  return VideoBase + offset;
}

template <typename Copy>
void For_Area_Rows(int x1, int y1, int x2, int y2, Copy copy) {
  if (x2 < x1) return;
  const auto width = static_cast<std::uint16_t>(x2 - x1 + 1);
  for (int row = y1; row <= y2; ++row) {
    // The buffer position follows from the row number, not from the rows copied so far, so a
    // skipped row keeps its slot. With a width of 10 the third row is at 20 either way.
    if (Cell* screen = Row_Start(x1, row)) copy(screen, static_cast<std::size_t>(row - y1) * width, width);
  }
}

void Set_Shape(const CursorShape (&shapes)[2]) {
  const CursorShape shape = shapes[ColorScreen ? 1 : 0];
  Set_Cursor_Shape(shape.Top, shape.Bottom);
}

}  // namespace

void Init_Screen_Areas() {
  ScreenRows = static_cast<std::uint8_t>(Screen_Page().Rows());
  ShadowAttr = 8;
}

void Reset_Screen_Areas() {
  ScreenRows = 25;
  ShadowAttr = 8;
}

void Copy_From_Screen(const Cell* Source, Cell* Target, std::uint16_t Cells) {
  const std::size_t count = Inside_Page(Source, Cells);
  if (count != 0) std::memmove(Target, Source, count * sizeof(Cell));
}

void Copy_To_Screen(const Cell* Source, Cell* Target, std::uint16_t Cells) {
  const std::size_t count = Inside_Page(Target, Cells);
  if (count != 0) std::memmove(Target, Source, count * sizeof(Cell));
}

// Buffer needs room for the whole rectangle, 30 cells for columns 10 to 19 and rows 5 to 7.
// Restore_Area must get the same corners, since the buffer does not record them.
void Save_Area(std::uint8_t X1, std::uint8_t Y1, std::uint8_t X2, std::uint8_t Y2, Cell* Buffer) {
  For_Area_Rows(X1, Y1, X2, Y2, [Buffer](Cell* screen, std::size_t at, std::uint16_t width) {
    Copy_From_Screen(screen, Buffer + at, width);
  });
}

void Restore_Area(std::uint8_t X1, std::uint8_t Y1, std::uint8_t X2, std::uint8_t Y2,
                  const Cell* Buffer) {
  For_Area_Rows(X1, Y1, X2, Y2, [Buffer](Cell* screen, std::size_t at, std::uint16_t width) {
    Copy_To_Screen(Buffer + at, screen, width);
  });
}

// A position off the page leaves the cursor where it was, whereas Set_Cursor_Pos stores what it is
// given.
void Goto_XY(std::uint8_t Col, std::uint8_t Row) {
  platform::TextPage& page = Screen_Page();
  if (Col < 1 || Col > ScreenColumns || Row < 1 || Row > page.Rows()) return;
  page.CursorColumn = Col;
  page.CursorRow = Row;
}

void Get_Cursor(std::uint8_t& Col, std::uint8_t& Row, std::uint8_t& Top, std::uint8_t& Bottom) {
  const platform::TextPage& page = Screen_Page();
  Col = static_cast<std::uint8_t>(page.CursorColumn);
  Row = static_cast<std::uint8_t>(page.CursorRow);
  // The mask drops the hidden bit, so a hidden cursor reads as 0 and 0, which Set_Cursor_Shape
  // takes as hidden again.
  Top = page.CursorStart & 0x0F;
  Bottom = page.CursorEnd & 0x0F;
}

void Set_Cursor_Pos(std::uint8_t Col, std::uint8_t Row) {
  platform::TextPage& page = Screen_Page();
  page.CursorColumn = Col;
  page.CursorRow = Row;
}

void Set_Cursor_Shape(std::uint8_t Top, std::uint8_t Bottom) {
  platform::TextPage& page = Screen_Page();
  if (Top == 0 && Bottom == 0) {
    page.CursorStart = HiddenCursorStart;
    page.CursorEnd = 0;
    return;
  }
  page.CursorStart = Top;
  page.CursorEnd = Bottom;
}

void Cursor_Normal() { Set_Shape(NormalShape); }
void Cursor_Half() { Set_Shape(HalfShape); }
void Cursor_Block() { Set_Shape(BlockShape); }
void Cursor_Off() { Set_Cursor_Shape(0, 0); }

void Prompt_Wait(std::uint8_t Col, std::uint8_t Row, std::uint8_t Fore, std::uint8_t Back,
                 std::string_view Message, std::uint8_t& Key) {
  Message = Message.substr(0, std::min(Message.size(), MaxWriteLength));
  const int last = Col + static_cast<int>(Message.size()) - 1;
  // The cells the message covers, counted in plain ints so that exactly those come back
  // even when the message runs past column 80.
  std::array<Cell, MaxWriteLength> saved{};
  // Must run before the message is written. Save_Area would not do, as its columns are bytes: 200
  // characters from column 70 end at 269. An empty message saves nothing but still waits for a
  // key.
  For_Area_Rows(Col, Row, last, Row, [&saved](Cell* screen, std::size_t, std::uint16_t width) {
    Copy_From_Screen(screen, saved.data(), width);
  });
  Write_Color(Col, Row, Fore, Back, Message);
  Key = Read_Key();
  // This changes only the page's cells; the device shows them at the next Show_Screen.
  For_Area_Rows(Col, Row, last, Row, [&saved](Cell* screen, std::size_t, std::uint16_t width) {
    Copy_To_Screen(saved.data(), screen, width);
  });
}

}  // namespace console
