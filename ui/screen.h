// The framework's own screen writing: cells of the text page written directly with one
// current colour, framed and shadowed windows, the hint line on the last row, the cursor,
// and the small string and path operations the Manager's flows share. Coordinates are
// 1-based columns 1..80 and rows 1..25; callers keep their windows on the page. As in video
// memory, a write past column 80 goes on in the next row; a cell outside the page is dropped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

// Row 25, columns 2..80.
inline constexpr int HintRow = 25;
inline constexpr int HintColumn = 2;
inline constexpr int HintWidth = 79;

// The hint line's colours; a setting nothing in the Manager changes.
extern std::uint8_t HintFg;
extern std::uint8_t HintBg;

// The current colour: background * 16 + foreground.
void Set_Colors(std::uint8_t fg, std::uint8_t bg);
std::uint8_t Current_Color();

void Put_Char(std::uint8_t ch, int x, int y);
std::uint8_t Get_Attr(int x, int y);
void Put_Attr(int x, int y, std::uint8_t attr);
// Writes S from (x, y) onwards in (fg, bg); the current colour is left as it was.
void Put_Text(std::string_view s, std::uint8_t fg, std::uint8_t bg, int x, int y);
// Every cell of the page a space in the current colour.
void Clear_Screen();

// Foreground f - 8 for a bright f above 8, else dark grey; always on black.
std::uint8_t Shadow_Of(int x, int y);

// A window filled in (fillFg, fillBg) with a frame of single sides and double top and
// bottom, a one-cell shadow to the right and below, and a title on its top line placed by
// its first character: '!' left, '@' right, '#' centred; anything else draws no title.
void Open_Window(int x1, int y1, int x2, int y2, std::uint8_t frameFg, std::uint8_t frameBg,
                 std::uint8_t fillFg, std::uint8_t fillBg, std::string_view title, std::uint8_t titleFg,
                 std::uint8_t titleBg);

// Text padded to 79 characters at column 2 of row 25 in the hint colours.
void Show_Hint(std::string_view text);
void Clear_Hint();

// Hide_Cursor remembers the shape it found (replacing any earlier one); Show_Cursor puts
// it back.
void Hide_Cursor();
void Show_Cursor();

std::string Pad_Right(std::string_view s, std::size_t width);
std::string Num_Str(long n);
// Path with a separator ('/', '\' on Windows) appended unless it already ends in one.
std::string Add_Backslash(std::string_view path);
// The folder of the running program, absolute, ending in a separator.
std::string Program_Dir();

// The current colour, the remembered cursor shape and the hint colours back to their start
// values; part of the framework's start-up and reset.
void Reset_Screen_State();

}  // namespace ui
