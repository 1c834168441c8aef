// The text page: the grid of character and attribute bytes that stands in for the PC text
// screen, with its cursor. Programs draw into a page; a screen device shows it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

inline constexpr int PageColumns = 80;

// One cell as PC video memory holds it: the code page 437 character, then its attribute.
struct TextCell {
  std::uint8_t Char = ' ';
  std::uint8_t Attr = 7;
};
static_assert(sizeof(TextCell) == 2);

class TextPage {
 public:
  explicit TextPage(int rows = 25);

  int Rows() const { return Rows_; }
  // Row by row, 80 cells a row, as at the PC's screen base.
  TextCell* Cells() { return Grid_.data(); }
  const TextCell* Cells() const { return Grid_.data(); }
  // 1-based column and row, inside the page.
  TextCell& At(int column, int row);
  const TextCell& At(int column, int row) const;

  void Fill(TextCell cell);

  // 1-based; the shape is the BIOS pair of start and end scan lines.
  int CursorColumn = 1;
  int CursorRow = 1;
  std::uint8_t CursorStart = 6;
  std::uint8_t CursorEnd = 7;
  // Hidden when the start line has bit 5 set or the shape is (0, 0).
  bool Cursor_Hidden() const;

  // The characters of one row as bytes, for tests and dumps.
  std::string Row_Text(int row) const;

 private:
  int Rows_;
  std::vector<TextCell> Grid_;
};

}  // namespace platform
