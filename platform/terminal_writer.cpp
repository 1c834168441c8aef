#include "platform/terminal_writer.h"

#include <algorithm>

#include "platform/cp437.h"

namespace platform {

int PagePlacement::Terminal_Row(int row) const {
  if (LeftOut == 0 || row < LeftOut) return Top + row;
  return row == LeftOut ? 0 : Top + row - 1;
}

int PagePlacement::Page_Row(int terminalRow) const {
  const int row = terminalRow - Top;
  return LeftOut != 0 && row >= LeftOut ? row + 1 : row;
}

PagePlacement Place_Page(int pageRows, int spareRow, bool centred, int columns, int rows) {
  PagePlacement placement;
  if (spareRow >= 1 && spareRow <= pageRows && rows == pageRows - 1) placement.LeftOut = spareRow;
  if (centred) {
    const int shownRows = pageRows - (placement.LeftOut != 0 ? 1 : 0);
    placement.Left = std::max(0, (columns - PageColumns) / 2);
    placement.Top = std::max(0, (rows - shownRows) / 2);
  }
  return placement;
}

void TerminalWriter::Set_Placement(PagePlacement placement) {
  Placement_ = placement;
  Forget();
}

void TerminalWriter::Set_Size(int columns, int rows) {
  Columns_ = columns;
  Rows_ = rows;
  Forget();
}

void TerminalWriter::Forget() {
  Shown_.clear();
  ShownRows_ = 0;
  Attr_ = -1;
  AtColumn_ = AtRow_ = -1;
  Look_ = Look::Unknown;
}

// On a terminal without colours the attribute is shown as the monochrome adapter did:
// bright as bold, blue on black underlined, any background reversed, black on black not
// at all.
std::uint8_t TerminalWriter::Style_Of(std::uint8_t attr) const {
  std::uint8_t style = 0;
  int fore = attr & 15;
  int back = (attr >> 4) & 7;
  if (attr & 0x80) style |= Blinking;
  if ((fore & 8) && (!Has_Colors() || !Strings_.SixteenColors)) style |= Bolded;
  if (!Has_Colors()) {
    if (back != 0) style |= Reversed;
    if ((fore & 7) == 1 && back == 0) style |= Underlined;
    if ((attr & 0x77) == 0) style |= Invisible;
  }
  return style;
}

void TerminalWriter::Set_Attr(std::uint8_t attr, std::string& out) {
  if (Attr_ == attr) return;
  std::uint8_t style = Style_Of(attr);
  // Turning one attribute off takes a full reset; the colours are then sent again, so the
  // terminal's default colours never show.
  if (Attr_ < 0 || (Style_ & ~style & ~Invisible) != 0) {
    out += Strings_.Reset;
    Style_ = 0;
    Fore_ = Back_ = -1;
  }
  std::uint8_t added = style & ~Style_;
  if (added & Bolded) out += Strings_.Bold;
  if (added & Blinking) out += Strings_.Blink;
  if (added & Underlined) out += Strings_.Underline;
  if (added & Reversed) out += Strings_.Reverse;
  Style_ = style;
  if (Has_Colors()) {
    int fore = Strings_.SixteenColors ? attr & 15 : attr & 7;
    int back = (attr >> 4) & 7;
    if (fore != Fore_) out += Strings_.Foreground[fore];
    if (back != Back_) out += Strings_.Background[back];
    Fore_ = fore;
    Back_ = back;
  }
  Attr_ = attr;
}

void TerminalWriter::Move(int column, int row, std::string& out) {
  if (column == AtColumn_ && row == AtRow_) return;
  out += Strings_.MoveTo(row - 1, column - 1);
  AtColumn_ = column;
  AtRow_ = row;
}

void TerminalWriter::Put(std::uint8_t ch, std::uint8_t attr, int column, int row, std::string& out) {
  if (Strings_.AvoidLastCell && column == Columns_ && row == Rows_) return;
  Move(column, row, out);
  Set_Attr(attr, out);
  out += (Style_ & Invisible) ? std::string_view(" ") : Cp437_To_Utf8(ch);
  // After the last column the cursor waits to wrap; where it is then differs by terminal.
  AtColumn_ = column < Columns_ ? column + 1 : -1;
}

// A short run of unchanged cells just before Column in the colour already set is cheaper to
// send again than a cursor move over it, as between a menu item and its frame. Column and
// Row are the terminal's; PageRow is the page row shown there.
void TerminalWriter::Bridge_Gap(int column, int row, int pageRow, std::string& out) {
  if (row != AtRow_ || AtColumn_ < 1 || column <= AtColumn_ || column - AtColumn_ > 3) return;
  std::string cells;
  for (int at = AtColumn_; at < column; ++at) {
    const int pageColumn = at - Placement_.Left;
    if (pageColumn < 1) return;
    const TextCell& shown = Shown_[static_cast<std::size_t>(pageRow - 1) * PageColumns + (pageColumn - 1)];
    if (shown.Attr != Attr_) return;
    cells += (Style_ & Invisible) ? std::string_view(" ") : Cp437_To_Utf8(shown.Char);
  }
  if (cells.size() >= Strings_.MoveTo(row - 1, column - 1).size()) return;
  out += cells;
  AtColumn_ = column;
}

// Blank, in light grey on black, every cell of the terminal that shows no cell of the page.
void TerminalWriter::Blank_Margins(int pageRows, std::string& out) {
  const int first = Placement_.Left + 1, last = Placement_.Left + PageColumns;
  for (int row = 1; row <= Rows_; ++row) {
    const int pageRow = Placement_.Page_Row(row);
    const bool showsPage = pageRow >= 1 && pageRow <= pageRows && Placement_.Terminal_Row(pageRow) == row;
    for (int column = 1; column <= Columns_; ++column) {
      if (showsPage && column >= first && column <= last) continue;
      Put(' ', 0x07, column, row, out);
    }
  }
}

void TerminalWriter::Set_Look(Look look, std::string& out) {
  if (look == Look_) return;
  if (look == Look::Hidden) {
    out += Strings_.HideCursor;
  } else {
    if (Look_ == Look::Hidden || Look_ == Look::Unknown) out += Strings_.ShowCursor;
    out += look == Look::Block ? Strings_.BlockCursor : Strings_.NormalCursor;
  }
  Look_ = look;
}

void TerminalWriter::Draw_Page(const TextPage& page, std::string& out) {
  bool whole = ShownRows_ != page.Rows();
  if (whole) {
    Shown_.assign(page.Cells(), page.Cells() + static_cast<std::size_t>(page.Rows()) * PageColumns);
    ShownRows_ = page.Rows();
  }
  const int columns = std::min(PageColumns, Columns_ - Placement_.Left);
  for (int row = 1; row <= page.Rows(); ++row) {
    const int at = Placement_.Terminal_Row(row);
    if (at == 0 || at > Rows_) continue;
    for (int column = 1; column <= columns; ++column) {
      const TextCell& cell = page.At(column, row);
      TextCell& shown = Shown_[static_cast<std::size_t>(row - 1) * PageColumns + (column - 1)];
      if (!whole && cell.Char == shown.Char && cell.Attr == shown.Attr) continue;
      Bridge_Gap(Placement_.Left + column, at, row, out);
      Put(cell.Char, cell.Attr, Placement_.Left + column, at, out);
      shown = cell;
    }
  }
  if (whole) Blank_Margins(page.Rows(), out);

  if (page.Cursor_Hidden()) {
    Set_Look(Look::Hidden, out);
  } else {
    // The cursor is placed before it is shown, so it never flashes at the last cell drawn.
    // On the row left out it stands on the row above.
    int row = Placement_.Terminal_Row(page.CursorRow);
    if (row == 0) row = Placement_.Terminal_Row(page.CursorRow - 1);
    Move(std::clamp(Placement_.Left + page.CursorColumn, 1, Columns_), std::clamp(row, 1, Rows_), out);
    Set_Look(page.CursorStart == 0 ? Look::Block : Look::Normal, out);
  }
}

std::vector<std::string_view> Message_Lines(std::string_view text, int columns) {
  std::vector<std::string_view> lines;
  for (std::size_t end = 0; end != std::string_view::npos;) {
    end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    do {
      std::size_t take = line.size();
      if (take > static_cast<std::size_t>(columns)) {
        take = static_cast<std::size_t>(columns);
        std::size_t blank = line.substr(0, take + 1).rfind(' ');
        if (blank != std::string_view::npos && blank > 0) take = blank;
      }
      lines.push_back(line.substr(0, take));
      line.remove_prefix(take);
      while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    } while (!line.empty());
  }
  return lines;
}

void TerminalWriter::Draw_Message(std::string_view text, std::string& out) {
  Forget();
  const std::vector<std::string_view> lines = Message_Lines(text, Columns_);
  int top = std::max(1, (Rows_ - static_cast<int>(lines.size())) / 2 + 1);
  for (int row = 1; row <= Rows_; ++row) {
    std::string_view line;
    if (row >= top && row - top < static_cast<int>(lines.size())) line = lines[row - top];
    int left = (Columns_ - static_cast<int>(line.size())) / 2 + 1;
    for (int column = 1; column <= Columns_; ++column) {
      bool inside = column >= left && column - left < static_cast<int>(line.size());
      Put(inside ? static_cast<std::uint8_t>(line[column - left]) : ' ', 0x07, column, row, out);
    }
  }
  Set_Look(Look::Hidden, out);
  // The page is sent whole once the terminal is large enough again.
  Shown_.clear();
  ShownRows_ = 0;
}

}  // namespace platform
