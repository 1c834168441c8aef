/*
 * Draws the offered files as a grid of names and lets the caller flip their tags from the
 * keyboard. TagFiles paints the grid, then loops: highlight the current cell, restore the one just
 * left, read a key, and move or tag. Tags are written straight into the offer table reached
 * through Door(), so ESC has nothing to hand back. GridLayout is plain arithmetic on the number of
 * loaded slots and relies on them filling the table from its start without gaps.
 */
#include "door/file_grid.h"

#include <algorithm>

#include "door/door_keys.h"
#include "door/door_state.h"
#include "door/fatal_sites.h"
#include "door/terminal/markup.h"
#include "doorkit/doorkit.h"
#include "platform/cp437.h"
#include "platform/fatal_stop.h"
#include "platform/file_names.h"
#include "queue/queue_rewrite.h"

namespace door {
namespace {

constexpr std::string_view HelpLine =
    "`c:`a7:[`a15:Arrow Keys`a7:] Move  [`a15:SPACE`a7:] Tag or Untag  [`a15:ESC`a7:] Accept  "
    "`a15:TAGGED `a15:untagged";

void DrawCell(GridCell cell, queue::ColorPair colour) {
  const OfferTable& offers = *Door().Offers;
  const OfferSlot& slot = offers[static_cast<std::size_t>(GridLayout::SlotIndex(cell))];
  const GridLayout layout{LoadedCount(offers)};
  doorkit::GoTo(GridLayout::ScreenColumn(cell.Column), GridLayout::ScreenRow(cell.Row));
  SetColors(colour);
  std::string text = DisplayText(slot);
  // Names here may be far longer than 12; one written whole would run over its neighbour
  // or past the screen's edge.
  text.resize(std::min(text.size(), static_cast<std::size_t>(layout.CellWidth(cell.Column))));
  doorkit::Write(MarkupLiteral(text));
}

queue::ColorPair OwnColour(const OfferSlot& slot) {
  const queue::ConfigRecord& config = Door().Config;
  return slot.Tagged != 0 ? config.TaggedNameColor : config.NormalNameColor;
}

}  // namespace

std::string ShortName(std::string_view path) {
  const auto slash = path.find_last_of(platform::Path_Separators());
  std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
  if (name.size() < 12) name.append(12 - name.size(), ' ');
  return name;
}

// ShortName runs twice because the first pads by bytes: a 12-byte name with one two-byte letter
// shrinks to 11 glyphs, and the second call pads it back to 12.
std::string DisplayText(const OfferSlot& slot) {
  // A UTF-8 name on disk shows in the code page's glyphs; the path itself stays as stored.
  const std::string name = ShortName(platform::Cp437_Shown(ShortName(slot.FileName)));
  return slot.Tagged != 0 ? doorkit::UpperCase(name) : doorkit::LowerCase(name);
}

int GridLayout::Columns() const { return Count <= 10 ? 1 : Count <= 20 ? 2 : 3; }

// With two columns in use, column 1 gets 35 - 19 - 1 = 15 characters and column 2 gets 80 - 35 + 1
// = 46.
int GridLayout::CellWidth(int column) const {
  if (column < Columns()) return ScreenColumn(column + 1) - ScreenColumn(column) - 1;
  return 80 - ScreenColumn(column) + 1;
}

// For 13 files the columns hold 10, 3 and, clamped up from -7, 0 rows.
int GridLayout::Height(int column) const { return std::clamp(Count - 10 * (column - 1), 0, 10); }

GridCell GridLayout::Move(GridCell cursor, std::uint8_t scan) const {
  switch (scan) {
    case ScanDown:
      if (cursor.Row < Height(cursor.Column)) ++cursor.Row;
      break;
    case ScanUp:
      if (cursor.Row > 1) --cursor.Row;
      break;
    case ScanLeft:
      if (cursor.Column > 1) --cursor.Column;
      cursor.Row = std::min(cursor.Row, Height(cursor.Column));
      break;
    case ScanRight:
      if (cursor.Column < Columns()) ++cursor.Column;
      // The next column may be shorter: with 13 files, going right from row 8 lands on row 3.
      cursor.Row = std::min(cursor.Row, Height(cursor.Column));
      break;
    default:
      break;
  }
  return cursor;
}

// A single column stops at its last file; several columns wrap, so with 13 files row 3 of column 2
// leads back to the first cell.
GridCell GridLayout::AdvanceAfterTag(GridCell cursor) const {
  if (Columns() == 1) {
    if (cursor.Row < Count) ++cursor.Row;
  } else if (cursor.Row < Height(cursor.Column)) {
    ++cursor.Row;
  } else if (cursor.Column < Columns()) {
    cursor = {1, cursor.Column + 1};
  } else {
    cursor = {1, 1};
  }
  return cursor;
}

void DrawFileGrid() {
  for (int index = 0; index < OfferSlotCount; ++index) {
    const OfferSlot& slot = (*Door().Offers)[static_cast<std::size_t>(index)];
    if (slot.FileName.empty()) continue;
    // Inverse of SlotIndex: index 13 gives row 4, column 2.
    DrawCell({index % 10 + 1, index / 10 + 1}, OwnColour(slot));
  }
}

void TagFiles() {
  OfferTable& offers = *Door().Offers;
  const queue::ConfigRecord& config = Door().Config;

  doorkit::GoTo(1, 23);
  doorkit::ClearToEndOfLine();
  doorkit::Write(HelpLine);

  const GridLayout layout{LoadedCount(offers)};
  DrawFileGrid();

  GridCell cursor;
  GridCell previous;
  auto slotAt = [&](GridCell cell) -> OfferSlot& {
    return offers[static_cast<std::size_t>(GridLayout::SlotIndex(cell))];
  };
  for (;;) {
    // With no file loaded there is no cell to highlight; only ESC does anything then.
    if (layout.Count > 0) {
      DrawCell(cursor, config.MenuBarColor);
      if (previous != cursor) DrawCell(previous, OwnColour(slotAt(previous)));
      doorkit::GoTo(GridLayout::ScreenColumn(cursor.Column), GridLayout::ScreenRow(cursor.Row));
    }
    previous = cursor;

    const std::uint8_t key = doorkit::ReadKey();
    if (key == KeyEsc) return;
    if (key == 0) {
      // The scan code is read even when the grid is empty, or the next pass would take it for a
      // key of its own.
      const std::uint8_t scan = doorkit::ReadKey();
      if (layout.Count > 0) cursor = layout.Move(cursor, scan);
    } else if (key == KeySpace && layout.Count > 0) {
      OfferSlot& slot = slotAt(cursor);
      // A refused slot keeps both its tag and the cursor.
      if (!CanUntag(slot)) continue;
      slot.Tagged = slot.Tagged != 0 ? 0 : 1;
      DrawCell(cursor, OwnColour(slot));
      cursor = layout.AdvanceAfterTag(cursor);
    }
  }
}

}  // namespace door
