/*
 * Changes the door's configuration record in place from the menu. The two path items run the file
 * picker and store its result in a path field; the colour items share one chooser, which finds its
 * target through the menu's remembered item and a table of member pointers. Nothing is written to
 * disk here, and leaving the picker or the chooser without a choice keeps the old value.
 */
#include "manager/configure.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "manager/manager_state.h"
#include "queue/records.h"
#include "ui/file_picker.h"
#include "ui/keys.h"
#include "ui/menu_bar.h"
#include "ui/screen.h"

namespace manager {
namespace {

// The "Configure" bar, and its colour items as the menu tree numbers them with the pair
// each one sets.
constexpr int ConfigureBar = 3;
// Member pointers let one chooser serve every pair; the item numbers must follow the menu tree, or
// a colour item would do nothing or change another pair.
constexpr struct {
  int Item;
  queue::ColorPair queue::ConfigRecord::*Pair;
} ColorItems[] = {
    {3, &queue::ConfigRecord::TextColor},
    {4, &queue::ConfigRecord::NormalNameColor},
    {5, &queue::ConfigRecord::TaggedNameColor},
    {6, &queue::ConfigRecord::MenuBarColor},
};

// The chooser's grid: foreground f in column GridLeft + f, background b in row GridTop + b.
constexpr int GridLeft = 34;
// With 16 columns and 8 rows the grid covers columns 34 to 49 and rows 9 to 16, and the markers
// use column 33 and row 8. All of it fits inside the window that Choose_Color opens from 32, 7 to
// 50, 17, so moving the grid means moving the window too.
constexpr int GridTop = 9;
constexpr int RowMarkerColumn = GridLeft - 1;
constexpr int ColumnMarkerRow = GridTop - 1;
constexpr std::uint8_t MaxFore = 15;
constexpr std::uint8_t MaxBack = 7;
constexpr char GridChar = '\xFE';
constexpr char ColumnMarker = '\x1F';
constexpr char RowMarker = '\x10';
constexpr std::uint8_t MarkerFg = 15, MarkerBg = 0;

constexpr std::string_view ColorHint =
    "[\x18/\x19/\x1B/\x1A] - Change color  [ESC] - Quit don't save  [\x11\xD9] - Quit and save";

// The picker's options are shared by the whole program, so the ones this call depends on are set
// again each time.
void Pick_Path(std::string_view mask, queue::PathString& field) {
  ui::Show_Hint("Current path: " + field.Str());
  ui::FilePickerOptionsRecord& options = ui::FilePickerOptions;
  options.SpaceToggle = false;
  options.ZoomKey = false;
  options.DirFg = 15;
  options.FrameFg = 11;
  options.FrameBg = 0;
  options.BarFg = 1;
  options.BarBg = 7;
  options.TypeName = false;
  options.StartLong = false;
  options.ListFg = 7;
  options.FrameStyle = 2;
  std::uint16_t status = ui::PickCancelled;
  const std::string path = ui::Pick_File(mask, status);
  // The picker refuses a path longer than the field holds, so nothing is cut here.
  if (status == ui::PickChosen) field.Assign(path);
}

void Put_Marker(char marker, int x, int y) { ui::Put_Text(std::string_view(&marker, 1), MarkerFg, MarkerBg, x, y); }

void Choose_Color(queue::ColorPair& pair) {
  ui::Open_Window(32, 7, 50, 17, 11, 0, 7, 0, "", 15, 0);
  ui::Show_Hint(ColorHint);
  for (std::uint8_t b = 0; b <= MaxBack; ++b)
    for (std::uint8_t f = 0; f <= MaxFore; ++f)
      ui::Put_Text(std::string_view(&GridChar, 1), f, b, GridLeft + f, GridTop + b);

  // A stored colour outside the grid starts at 7 or 0 instead, since the markers would otherwise
  // land outside the window. The pair itself changes only on Enter.
  std::uint8_t f = pair.Fg > MaxFore ? 7 : pair.Fg;
  std::uint8_t b = pair.Bg > MaxBack ? 0 : pair.Bg;
  // Starting equal to f and b makes the first pass erase nothing; later passes blank only the
  // marker that moved.
  std::uint8_t pf = f, pb = b;
  for (;;) {
    Put_Marker(RowMarker, RowMarkerColumn, GridTop + b);
    Put_Marker(ColumnMarker, GridLeft + f, ColumnMarkerRow);
    if (f != pf) Put_Marker(' ', GridLeft + pf, ColumnMarkerRow);
    if (b != pb) Put_Marker(' ', RowMarkerColumn, GridTop + pb);
    pf = f;
    pb = b;

    const ui::KeyPress key = ui::Read_Key_Press();
    if (!key.Extended) {
      if (key.Code == ui::CharEsc) return;
      // A colour on itself would make the door's text invisible.
      if (key.Code == ui::CharEnter && f != b) {
        pair = {f, b};
        return;
      }
      continue;
    }
    // Each bound stops the marker at the grid's edge without wrapping, which also keeps the
    // unsigned b and f from going below 0.
    if (key.Code == ui::ScanDown && b < MaxBack) ++b;
    if (key.Code == ui::ScanUp && b > 0) --b;
    if (key.Code == ui::ScanRight && f < MaxFore) ++f;
    if (key.Code == ui::ScanLeft && f > 0) --f;
  }
}

}  // namespace

void Configure_Ansi_Path() { Pick_Path("*.ANS", Manager().Config.AnsiPath); }

void Configure_Dsz_Path() { Pick_Path("DSZ.*", Manager().Config.DszPath); }

void Configure_Color() {
  const int item = ui::MenuState.RememberedItem[ConfigureBar];
  for (const auto& colorItem : ColorItems)
    if (colorItem.Item == item) Choose_Color(Manager().Config.*colorItem.Pair);
}

}  // namespace manager
