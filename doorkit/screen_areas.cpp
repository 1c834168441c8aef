// Saved areas of the local screen. The caller's screen is never touched: the door redraws
// what the caller sees.
#include <algorithm>

#include "doorkit/doorkit.h"
#include "doorkit/kit_state.h"

namespace doorkit {

// Copies a rectangle of the local page, with cursor and attribute, into a slot of the shared kit
// state, and puts it back on request. The handle is the slot index plus one; restoring moves the
// area out, so a handle works once and its empty slot goes to a later save. Cells are kept as one
// flat row-by-row list, so both loops must run in the same order.
int SaveScreenArea(int column, int row, int width, int height) {
  KitState& kit = Kit();
  platform::TextPage& page = kit.Screen;
  auto area = std::make_unique<SavedArea>();
  area->Column = std::clamp(column, 1, platform::PageColumns);
  area->Row = std::clamp(row, 1, page.Rows());
  // Cut at the right edge: on an 80-column page, column 75 with width 10 leaves 80 - 75 + 1 = 6
  // cells.
  area->Width = std::clamp(width, 0, platform::PageColumns - area->Column + 1);
  area->Height = std::clamp(height, 0, page.Rows() - area->Row + 1);
  for (int r = 0; r < area->Height; ++r)
    for (int c = 0; c < area->Width; ++c) area->Cells.push_back(page.At(area->Column + c, area->Row + r));
  area->CursorColumn = page.CursorColumn;
  area->CursorRow = page.CursorRow;
  area->Attribute = kit.Output != nullptr ? kit.Output->Attribute() : 7;

  auto free = std::find(kit.SavedAreas.begin(), kit.SavedAreas.end(), nullptr);
  if (free == kit.SavedAreas.end()) free = kit.SavedAreas.insert(free, nullptr);
  *free = std::move(area);
  return static_cast<int>(free - kit.SavedAreas.begin()) + 1;
}

void RestoreScreenArea(int handle) {
  KitState& kit = Kit();
  if (handle < 1 || handle > static_cast<int>(kit.SavedAreas.size())) return;
  std::unique_ptr<SavedArea> area = std::move(kit.SavedAreas[handle - 1]);
  if (!area) return;
  platform::TextPage& page = kit.Screen;
  std::size_t at = 0;
  for (int r = 0; r < area->Height; ++r)
    for (int c = 0; c < area->Width; ++c) page.At(area->Column + c, area->Row + r) = area->Cells[at++];
  page.CursorColumn = area->CursorColumn;
  page.CursorRow = area->CursorRow;
  if (kit.Output != nullptr) kit.Output->RestoreAttribute(area->Attribute);
}

}  // namespace doorkit
