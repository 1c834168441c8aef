/*
 * Keeps one text page in memory and writes characters with their attributes into it. Write_At,
 * Write_Color, Write_Centered and Clear_Area all end in Put_Text, which stores the cells through
 * VideoBase. Init_Video must set that pointer first, or the writes are dropped. Writing changes
 * only the page; Show_Screen then hands it to the installed device.
 */
#include "console/video.h"

#include <algorithm>

#include "platform/screen_device.h"

namespace console {

Cell* VideoBase = nullptr;
bool CheckSnow = false;
bool ColorScreen = true;

namespace {
constexpr int StartRows = 25;
}  // namespace

platform::TextPage& Screen_Page() {
  static platform::TextPage page(StartRows);
  return page;
}

void Init_Video() {
  platform::TextPage& page = Screen_Page();
  VideoBase = page.Cells();
  const platform::ScreenDevice* device = platform::Installed_Screen_Device();
  // Without a device the screen counts as coloured.
  ColorScreen = device == nullptr || device->Has_Colors();
  CheckSnow = false;
}

void Reset_Video() {
  platform::TextPage& page = Screen_Page();
  page = platform::TextPage(StartRows);
  VideoBase = nullptr;
  CheckSnow = false;
  ColorScreen = true;
}

void Show_Screen() {
  if (platform::ScreenDevice* device = platform::Installed_Screen_Device()) device->Show(Screen_Page());
}

std::uint8_t Make_Attr(std::uint8_t Fore, std::uint8_t Back) {
  // Foreground 14 on background 1 gives 16 | 14 = 30.
  return static_cast<std::uint8_t>((Back * 16) | Fore);
}

std::string Char_Str(std::uint8_t Count, char Ch) {
  if (Count > MaxWriteLength) return std::string(1, Ch);
  return std::string(Count, Ch);
}

void Put_Text(int Col, int Row, std::uint8_t Attr, std::string_view Text) {
  if (VideoBase == nullptr) return;
  const long cells = static_cast<long>(Screen_Page().Rows()) * ScreenColumns;
  const std::size_t length = std::min(Text.size(), MaxWriteLength);
  long offset = static_cast<long>(Row - 1) * ScreenColumns + (Col - 1);
  for (std::size_t i = 0; i < length; ++i, ++offset) {
    // Goes on instead of stopping, since a text that starts before the page can run into it: at
    // column 0 of row 1 the first character is dropped and the second lands in cell 0.
    if (offset < 0 || offset >= cells) continue;
    VideoBase[offset] = Cell{static_cast<std::uint8_t>(Text[i]), Attr};
  }
}

void Write_At(std::uint8_t Col, std::uint8_t Row, std::uint8_t Attr, std::string_view Text) {
  Put_Text(Col, Row, Attr, Text);
}

void Write_Color(std::uint8_t Col, std::uint8_t Row, std::uint8_t Fore, std::uint8_t Back,
                 std::string_view Text) {
  Put_Text(Col, Row, Make_Attr(Fore, Back), Text);
}

void Write_Centered(std::uint8_t Left, std::uint8_t Right, std::uint8_t Row, std::uint8_t Fore,
                    std::uint8_t Back, std::string_view Text) {
  Text = Text.substr(0, std::min(Text.size(), MaxWriteLength));
  const int width = Right - Left + 1;
  const int length = static_cast<int>(Text.size());
  // Columns 10 to 20 are 11 wide, so 4 characters start at 10 + 7 / 2 = 13; a text that fills or
  // exceeds the width starts at Left.
  const int start = length < width ? Left + (width - length) / 2 : Left;
  Put_Text(start, Row, Make_Attr(Fore, Back), Text);
}

void Clear_Area(std::int16_t X1, std::int16_t Y1, std::int16_t X2, std::int16_t Y2,
                std::uint8_t Fore, std::uint8_t Back) {
  if (X2 > ScreenColumns) X2 = ScreenColumns;
  // The count wraps to 8 bits as it always has, so Char_Str's rules apply to it.
  const std::string blanks = Char_Str(static_cast<std::uint8_t>(X2 - X1 + 1), ' ');
  const std::uint8_t attr = Make_Attr(Fore, Back);
  // The int counter can pass a Y2 of 32767, which a 16-bit one could not, so the loop ends.
  for (int row = Y1; row <= Y2; ++row) Put_Text(X1, row, attr, blanks);
}

}  // namespace console
