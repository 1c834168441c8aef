/*
 * Draws frames, boxes and straight lines on the text page through Put_Text. Frame_Chars and
 * Line_Chars first turn a style number into characters, and the drawing functions then place them.
 * Coordinates are inclusive, so the border lies on the given rows and columns themselves.
 */
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "console/video.h"

namespace console {

namespace {

// Code page 437 characters in the order top left, top right, bottom left, bottom right,
// horizontal, vertical.
constexpr std::array<FrameChars, 5> FrameStyles{{
    {32, 32, 32, 32, 32, 32},        // 0: blanks in the frame's colours
    {218, 191, 192, 217, 196, 179},  // 1: single
    {201, 187, 200, 188, 205, 186},  // 2: double
    {214, 183, 211, 189, 196, 186},  // 3: double sides, single top and bottom
    {213, 184, 212, 190, 205, 179},  // 4: single sides, double top and bottom
}};

}  // namespace

// From 5 up the style is itself the character for all six places: 219 gives a frame of solid
// blocks. Only the low byte counts, so 259 draws with character 3, which plain 3 cannot do.
FrameChars Frame_Chars(std::uint16_t Style) {
  if (Style < FrameStyles.size()) return FrameStyles[Style];
  const auto ch = static_cast<std::uint8_t>(Style & 0xFF);
  return {ch, ch, ch, ch, ch, ch};
}

LineChars Line_Chars(std::uint8_t Style) {
  // 6 to 9 are the frame styles of shadowed windows, whose dividers match 1 to 4; 5 has no
  // line of its own and so is drawn with character 5.
  switch (Style) {
    case 0: return {32, 32};
    case 1: case 6: case 8: return {196, 179};
    case 3: return {196, 186};
    case 2: case 7: case 9: return {205, 186};
    case 4: return {205, 179};
    default: return {Style, Style};
  }
}

void Draw_Frame(std::int16_t X1, std::int16_t Y1, std::int16_t X2, std::int16_t Y2,
                std::uint8_t Fore, std::uint8_t Back, std::uint16_t Style) {
  const FrameChars chars = Frame_Chars(Style);
  const std::uint8_t attr = Make_Attr(Fore, Back);
  const auto one = [](std::uint8_t ch) { return std::string(1, static_cast<char>(ch)); };
  // Fills the columns strictly between the corners, 78 of them for X1 = 1 and X2 = 80. X2 must lie
  // to the right of X1, as the count is cast to a byte.
  const std::string run = Char_Str(static_cast<std::uint8_t>(X2 - X1 - 1), static_cast<char>(chars.Horizontal));

  Put_Text(X1, Y1, attr, one(chars.TopLeft));
  Put_Text(X1 + 1, Y1, attr, run);
  Put_Text(X2, Y1, attr, one(chars.TopRight));
  for (int row = Y1 + 1; row <= Y2 - 1; ++row) {
    Put_Text(X1, row, attr, one(chars.Vertical));
    Put_Text(X2, row, attr, one(chars.Vertical));
  }
  Put_Text(X1, Y2, attr, one(chars.BottomLeft));
  Put_Text(X1 + 1, Y2, attr, run);
  Put_Text(X2, Y2, attr, one(chars.BottomRight));
}

void Draw_Box(std::int16_t X1, std::int16_t Y1, std::int16_t X2, std::int16_t Y2,
              std::uint8_t Fore, std::uint8_t Back, std::uint16_t Style) {
  Draw_Frame(X1, Y1, X2, Y2, Fore, Back, Style);
  // Starts one cell in from each edge so that the frame just drawn survives.
  Clear_Area(static_cast<std::int16_t>(X1 + 1), static_cast<std::int16_t>(Y1 + 1),
             static_cast<std::int16_t>(X2 - 1), static_cast<std::int16_t>(Y2 - 1), Fore, Back);
}

void Draw_HLine(std::int16_t X1, std::int16_t X2, std::int16_t Row, std::uint8_t Fore,
                std::uint8_t Back, std::uint8_t Style) {
  // The ends may come in either order and both are drawn: 10 and 5 give six characters from column
  // 5.
  const auto count = static_cast<std::uint8_t>(std::abs(X2 - X1) + 1);
  Put_Text(std::min(X1, X2), Row, Make_Attr(Fore, Back),
           Char_Str(count, static_cast<char>(Line_Chars(Style).Horizontal)));
}

void Draw_VLine(std::int16_t Col, std::int16_t Y1, std::int16_t Y2, std::uint8_t Fore,
                std::uint8_t Back, std::uint8_t Style) {
  const std::string ch(1, static_cast<char>(Line_Chars(Style).Vertical));
  const std::uint8_t attr = Make_Attr(Fore, Back);
  for (int row = std::min(Y1, Y2); row <= std::max(Y1, Y2); ++row) Put_Text(Col, row, attr, ch);
}

}  // namespace console
