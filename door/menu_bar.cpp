/*
 * Draws the items on one row, then loops on key presses, moving the highlight by repainting the
 * old and new item, until Enter returns the 1-based choice.
 */
#include "door/menu_bar.h"

#include <cstdint>
#include <string_view>

#include "door/door_keys.h"
#include "door/door_state.h"
#include "doorkit/doorkit.h"

namespace door {
namespace {

constexpr int MenuRow = 23;

struct MenuItem {
  std::string_view Text;
  int Column;
};

// The order must match MenuChoice, as an item's index plus one is returned.
constexpr MenuItem Items[] = {
    {"Download", 24}, {"Tag/Untag", 35}, {"Files Info", 46}, {"Exit", 59}};
constexpr int ItemCount = 4;

void WriteItem(int item, queue::ColorPair colour) {
  const MenuItem& it = Items[item - 1];
  doorkit::GoTo(it.Column, MenuRow);
  SetColors(colour);
  doorkit::Write(it.Text);
}

}  // namespace

int RunMenuBar() {
  const queue::ConfigRecord& config = Door().Config;
  doorkit::GoTo(1, MenuRow);
  SetColors(7, 0);
  doorkit::ClearToEndOfLine();
  for (int item = 1; item <= ItemCount; ++item) WriteItem(item, config.TextColor);

  int selected = 1;
  int previous = 1;
  for (;;) {
    WriteItem(selected, config.MenuBarColor);
    // When the selection has not moved, as on the first pass, this would paint over the highlight
    // just drawn.
    if (previous != selected) WriteItem(previous, config.TextColor);
    doorkit::GoTo(Items[selected - 1].Column, MenuRow);
    previous = selected;

    const std::uint8_t key = doorkit::ReadKey();
    if (key == KeyEnter) return selected;
    // A 0 announces an extended key, whose scan code is the next byte.
    if (key != 0) continue;
    const std::uint8_t scan = doorkit::ReadKey();
    // No wrapping: Left on item 1 stays at 1.
    if (scan == ScanLeft && selected > 1) --selected;
    if (scan == ScanRight && selected < ItemCount) ++selected;
  }
}

}  // namespace door
