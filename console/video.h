// Direct screen writing: the Manager's text screen is a page of 80 x ScreenRows cells that
// this layer owns, written cell by cell through VideoBase. Columns and rows are 1-based
// and nothing is clipped to rows: a text that runs past column 80 goes on at column 1 of
// the next row. Cells that would fall outside the page are dropped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text_page.h"

namespace console {

using Cell = platform::TextCell;

inline constexpr int ScreenColumns = platform::PageColumns;
// Texts are cut to this many characters before they are written.
inline constexpr std::size_t MaxWriteLength = 80;

// Program-wide, set by Init_Video. VideoBase points at the first cell of the page.
extern Cell* VideoBase;
extern bool CheckSnow;    // always false: there is no retrace to wait for
extern bool ColorScreen;  // false only when the installed device shows no colours

// Installs the page and reads the device's colour ability. Call once, after
// platform::Install_Screen_Device and before Init_Keyboard.
void Init_Video();
// Back to the state before Init_Video, with a blank page; for tests.
void Reset_Video();

// The page that VideoBase points at, and showing it on the installed device. The console
// shows the page itself before every wait it makes; callers that wait on their own (a
// sleep, a child program) call Show_Screen first.
platform::TextPage& Screen_Page();
void Show_Screen();

std::uint8_t Make_Attr(std::uint8_t Fore, std::uint8_t Back);
// Count copies of Ch; a Count above 80 gives one character.
std::string Char_Str(std::uint8_t Count, char Ch);

void Write_At(std::uint8_t Col, std::uint8_t Row, std::uint8_t Attr, std::string_view Text);
void Write_Color(std::uint8_t Col, std::uint8_t Row, std::uint8_t Fore, std::uint8_t Back,
                 std::string_view Text);
void Write_Centered(std::uint8_t Left, std::uint8_t Right, std::uint8_t Row, std::uint8_t Fore,
                    std::uint8_t Back, std::string_view Text);
void Clear_Area(std::int16_t X1, std::int16_t Y1, std::int16_t X2, std::int16_t Y2,
                std::uint8_t Fore, std::uint8_t Back);

// Frame styles: 0 blanks, 1 single, 2 double, 3 double sides with single top and bottom,
// 4 single sides with double top and bottom; any other value is the character itself.
void Draw_Frame(std::int16_t X1, std::int16_t Y1, std::int16_t X2, std::int16_t Y2,
                std::uint8_t Fore, std::uint8_t Back, std::uint16_t Style);
// The frame, then the inside blanked in the same colours.
void Draw_Box(std::int16_t X1, std::int16_t Y1, std::int16_t X2, std::int16_t Y2,
              std::uint8_t Fore, std::uint8_t Back, std::uint16_t Style);
// Line styles: 0 blanks; 1, 6, 8 single; 2, 7, 9 double; 3 and 4 the sides of frame styles
// 3 and 4; any other value is the line character. X1/X2 and Y1/Y2 may come in either order.
void Draw_HLine(std::int16_t X1, std::int16_t X2, std::int16_t Row, std::uint8_t Fore,
                std::uint8_t Back, std::uint8_t Style);
void Draw_VLine(std::int16_t Col, std::int16_t Y1, std::int16_t Y2, std::uint8_t Fore,
                std::uint8_t Back, std::uint8_t Style);

// The six characters of a frame style, and the two of a line style.
struct FrameChars {
  std::uint8_t TopLeft, TopRight, BottomLeft, BottomRight, Horizontal, Vertical;
};
struct LineChars {
  std::uint8_t Horizontal, Vertical;
};
FrameChars Frame_Chars(std::uint16_t Style);
LineChars Line_Chars(std::uint8_t Style);

// The one cell-writing primitive behind every text write, in plain int coordinates so
// that callers holding 16-bit values pass them unchanged.
void Put_Text(int Col, int Row, std::uint8_t Attr, std::string_view Text);

}  // namespace console
