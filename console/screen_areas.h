// Saving and restoring screen cells, the text cursor, and the one-line prompt.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/video.h"

namespace console {

// Program-wide, set by Init_Screen_Areas.
extern std::uint8_t ScreenRows;  // rows of the page: 25
extern std::uint8_t ShadowAttr;  // attribute of window shadows: dark grey on black

// Call once, after Init_Video and Init_Keyboard.
void Init_Screen_Areas();
// Back to the state before Init_Screen_Areas; for tests.
void Reset_Screen_Areas();

// Area buffers hold (X2 - X1 + 1) x (Y2 - Y1 + 1) cells, the first row of the area first.
// An area with X2 < X1 or Y2 < Y1 copies nothing.
void Save_Area(std::uint8_t X1, std::uint8_t Y1, std::uint8_t X2, std::uint8_t Y2, Cell* Buffer);
void Restore_Area(std::uint8_t X1, std::uint8_t Y1, std::uint8_t X2, std::uint8_t Y2,
                  const Cell* Buffer);

// Cells consecutive cells between the screen (at or after VideoBase) and a buffer; the
// screen side is kept inside the page. Whole screen: VideoBase and ScreenRows * 80 cells.
void Copy_From_Screen(const Cell* Source, Cell* Target, std::uint16_t Cells);
void Copy_To_Screen(const Cell* Source, Cell* Target, std::uint16_t Cells);

// Moves the cursor; a position outside the screen is ignored.
void Goto_XY(std::uint8_t Col, std::uint8_t Row);
// Position (1-based) and shape (start and end scan lines, each 0..15) of the cursor.
void Get_Cursor(std::uint8_t& Col, std::uint8_t& Row, std::uint8_t& Top, std::uint8_t& Bottom);
void Set_Cursor_Pos(std::uint8_t Col, std::uint8_t Row);
// Top = 0 and Bottom = 0 together hide the cursor.
void Set_Cursor_Shape(std::uint8_t Top, std::uint8_t Bottom);
void Cursor_Normal();
void Cursor_Half();
void Cursor_Block();
void Cursor_Off();

// Shows Message (cut to 80) at (Col, Row), waits for one key, returns it in Key and puts
// back the cells the message covered. The cursor is not moved.
void Prompt_Wait(std::uint8_t Col, std::uint8_t Row, std::uint8_t Fore, std::uint8_t Back,
                 std::string_view Message, std::uint8_t& Key);

}  // namespace console
