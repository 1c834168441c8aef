// The grid of offered files (three columns of ten on rows 12 to 21) and the tagging loop.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "door/offer_table.h"

namespace door {

// The name after the last '/', padded with spaces to 12; a longer name is not cut.
std::string ShortName(std::string_view path);

// ShortName of the slot's file, upper-cased while tagged and lower-cased while not.
std::string DisplayText(const OfferSlot& slot);

// A cell of the grid: row 1 to 10, column 1 to 3.
struct GridCell {
  int Row = 1;
  int Column = 1;
  friend bool operator==(const GridCell&, const GridCell&) = default;
};

// The shape of a grid of Count loaded slots.
struct GridLayout {
  int Count = 0;
  int Columns() const;
  // Filled rows of column C.
  int Height(int column) const;
  // Characters a name may take in column C: up to the blank before the next column in use,
  // or to the screen's edge in the last one.
  int CellWidth(int column) const;

  static int ScreenColumn(int column) { return 19 + 16 * (column - 1); }
  static int ScreenRow(int row) { return row + 11; }
  static int SlotIndex(GridCell cell) { return cell.Row - 1 + 10 * (cell.Column - 1); }

  // Where an arrow key (scan code) takes the cursor; other scan codes leave it.
  GridCell Move(GridCell cursor, std::uint8_t scan) const;
  // Where the cursor goes after the space bar flipped a tag.
  GridCell AdvanceAfterTag(GridCell cursor) const;
};

void DrawFileGrid();
void TagFiles();

}  // namespace door
