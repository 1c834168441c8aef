/*
 * Paints an 80 x 25 page of character and attribute cells in memory and copies it to the screen.
 * Painter writes into the image by column and row, both counted from 1, and later calls paint over
 * earlier ones, so the ground must come before the name box. The image is built on first use and
 * shared from then on.
 */
#include "manager/desktop.h"

#include <string_view>

#include "console/video.h"

namespace manager {
namespace {

// Background in the high four bits, foreground in the low four: yellow 14 on background 1 would be
// 1 * 16 + 14 = 30.
constexpr std::uint8_t Attr(std::uint8_t fg, std::uint8_t bg) { return static_cast<std::uint8_t>(bg * 16 + fg); }

class Painter {
 public:
  explicit Painter(DesktopImage& image) : Image_(image) {}

  // Both ends are included, so first equal to last paints one cell.
  void Fill(int row, int first, int last, std::uint8_t ch, std::uint8_t attr) {
    for (int x = first; x <= last; ++x) At(x, row) = {ch, attr};
  }
  void Text(int row, int first, std::string_view text, std::uint8_t attr) {
    for (std::size_t i = 0; i < text.size(); ++i)
      At(first + static_cast<int>(i), row) = {static_cast<std::uint8_t>(text[i]), attr};
  }

 private:
  // Turns 1-based positions into an index: column 1 of row 2 is (2 - 1) * 80 + 0 = 80. There is no
  // bounds check, so callers must stay on the page.
  platform::TextCell& At(int x, int row) { return Image_[(row - 1) * platform::PageColumns + (x - 1)]; }

  DesktopImage& Image_;
};

DesktopImage Paint_Desktop() {
  DesktopImage image{};
  Painter paint(image);
  const std::uint8_t title = Attr(15, 0);
  const std::uint8_t rule = Attr(1, 0);
  const std::uint8_t ground = Attr(7, 0);
  const std::uint8_t box = Attr(3, 0);
  const std::uint8_t name = Attr(14, 0);

  paint.Fill(1, 1, 80, ' ', title);
  paint.Fill(2, 1, 80, 205, rule);
  for (int row = 3; row <= 23; ++row) paint.Fill(row, 1, 80, 177, ground);
  paint.Fill(24, 1, 80, 205, rule);
  paint.Fill(25, 1, 80, ' ', title);

  // The name box over the ground, columns 29 to 52.
  paint.Fill(12, 29, 29, 213, box);
  paint.Fill(12, 30, 51, 205, box);
  paint.Fill(12, 52, 52, 184, box);
  paint.Fill(13, 29, 29, 179, box);
  paint.Fill(13, 30, 33, ' ', ground);
  // Character 255 is a blank that is not a space.
  paint.Text(13, 34, "GIVRO\xFFManager", name);
  // The 13 characters of the name fill columns 34 to 46, so the blanks resume at 47; a longer or
  // shorter name needs this start moved.
  paint.Fill(13, 47, 51, ' ', ground);
  paint.Fill(13, 52, 52, 179, box);
  paint.Fill(14, 29, 29, 179, box);
  paint.Fill(14, 30, 51, ' ', ground);
  paint.Fill(14, 52, 52, 179, box);
  paint.Fill(15, 29, 29, 212, box);
  paint.Fill(15, 30, 51, 205, box);
  paint.Fill(15, 52, 52, 190, box);
  return image;
}

}  // namespace

const DesktopImage& Desktop_Image() {
  static const DesktopImage image = Paint_Desktop();
  return image;
}

void Show_Desktop() {
  platform::TextPage& page = console::Screen_Page();
  const DesktopImage& image = Desktop_Image();
  // Copies no more rows than both have: a shorter page gets the top of the image, and a taller one
  // keeps its rows below 25.
  const int rows = page.Rows() < DesktopRows ? page.Rows() : DesktopRows;
  for (int row = 1; row <= rows; ++row)
    for (int x = 1; x <= platform::PageColumns; ++x) page.At(x, row) = image[(row - 1) * platform::PageColumns + (x - 1)];
}

}  // namespace manager
