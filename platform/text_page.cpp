/*
 * Keeps the page as one row-after-row array, which At indexes for drawing and for Row_Text alike.
 */
#include "platform/text_page.h"

namespace platform {

TextPage::TextPage(int rows) : Rows_(rows), Grid_(static_cast<std::size_t>(rows) * PageColumns) {}

TextCell& TextPage::At(int column, int row) {
  // Column 1 of row 2 is index 80; nothing checks the range here.
  return Grid_[static_cast<std::size_t>(row - 1) * PageColumns + (column - 1)];
}

const TextCell& TextPage::At(int column, int row) const {
  return Grid_[static_cast<std::size_t>(row - 1) * PageColumns + (column - 1)];
}

void TextPage::Fill(TextCell cell) {
  for (auto& c : Grid_) c = cell;
}

bool TextPage::Cursor_Hidden() const {
  return (CursorStart & 0x20) != 0 || (CursorStart == 0 && CursorEnd == 0);
}

std::string TextPage::Row_Text(int row) const {
  std::string text;
  // Blanks at the end stay, so the result is 80 bytes long.
  for (int column = 1; column <= PageColumns; ++column) text += static_cast<char>(At(column, row).Char);
  return text;
}

}  // namespace platform
