/*
 * Runs a modal list box on the text screen. Pick_List fixes the window's geometry once in a
 * PickLayout, draws the page, then repeats key read, hook and Handle_Key until a key ends the
 * list. The handlers move PickCurrent and PickTop, then redraw either the lines the bar leaves and
 * enters or the whole page. They keep PickTop within 1..N-R+1 and PickCurrent on one of the R rows
 * from PickTop, and the drawing code relies on this for its item numbers and screen rows.
 */
#include "ui/pick_list.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "console/keyboard.h"
#include "console/screen_areas.h"
#include "console/string_utilities.h"
#include "console/video.h"

namespace ui {

PickListSettingsRecord PickListSettings;
std::uint8_t PickTop = 1;
std::uint8_t PickCurrent = 1;
std::uint8_t PickLastKey = 0;
std::bitset<PickMaxItems + 1> PickTags;

namespace {

using console::KeyDown;
using console::KeyEnd;
using console::KeyEsc;
using console::KeyHome;
using console::KeyPgDn;
using console::KeyPgUp;
using console::KeyUp;
constexpr char ArrowUp = 24;
constexpr char ArrowDown = 25;

constexpr std::size_t ItemMaxUsed = 80;
constexpr int DefaultRows = 10;
constexpr int DefaultTopRow = 7;
// The frame, a margin, the tag mark and a blank around the text.
constexpr int WindowExtra = 6;
// The widest item text whose centred window still starts on the screen.
constexpr int MaxCentredWidth = console::ScreenColumns - WindowExtra - 2;

// Everything one call of the list works with.
struct PickLayout {
  std::span<const std::string> Items;
  int N = 0;
  int W = 0;  // item text width
  int R = 0;  // item rows
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  bool Scroll = false;
};

std::string_view Item_Text(const PickLayout& layout, int item) {
  std::string_view text = layout.Items[static_cast<std::size_t>(item - 1)];
  return text.substr(0, std::min(text.size(), ItemMaxUsed));
}

std::uint8_t Upper_Key(std::uint8_t key) {
  return key >= 'a' && key <= 'z' ? static_cast<std::uint8_t>(key - 'a' + 'A') : key;
}

std::uint8_t Byte(int value) { return static_cast<std::uint8_t>(value); }

// Cells outside the screen would wrap onto the next row, so a window that cannot fit is
// narrowed (its items cut shorter) and one too low for a single item row is lifted.
PickLayout Make_Layout(std::span<const std::string> items) {
  const PickListSettingsRecord& s = PickListSettings;
  PickLayout layout;
  layout.Items = items;
  layout.N = static_cast<int>(items.size());

  int w = s.PickWidth;
  if (w == 0) {
    for (int i = 1; i <= layout.N; ++i)
      w = std::max(w, static_cast<int>(Item_Text(layout, i).size()));
    ++w;
  }
  // On 80 columns a width of 100 is cut to 72 and the window takes columns 1 to 78; a width of 73
  // would put X1 at 0, off the screen.
  if (s.PickX == 0) {
    w = std::min(w, MaxCentredWidth);
    layout.X1 = (console::ScreenColumns - (w + WindowExtra)) / 2;
    layout.X2 = layout.X1 + w + WindowExtra - 1;
  } else if (s.PickAnchorLeft) {
    // X1 is held back first so that at least one text column remains: on 80 columns PickX = 90
    // gives X1 = 74, w = 1 and X2 = 80.
    layout.X1 = std::min<int>(s.PickX, console::ScreenColumns - WindowExtra);
    w = std::min(w, console::ScreenColumns - layout.X1 - WindowExtra + 1);
    layout.X2 = layout.X1 + w + WindowExtra - 1;
  } else {
    layout.X2 = std::clamp<int>(s.PickX, WindowExtra + 1, console::ScreenColumns);
    w = std::min(w, layout.X2 - WindowExtra);
    layout.X1 = layout.X2 - (w + WindowExtra - 1);
  }
  layout.W = w;

  const int screenRows = console::ScreenRows;
  int r = s.PickRows == 0 ? DefaultRows : s.PickRows;
  r = std::min(r, layout.N);
  layout.Y1 = s.PickY == 0 ? DefaultTopRow : s.PickY;
  // On 25 rows, Y1 = 20 with ten item rows would end at row 31, so Y2 becomes 25 and r drops to 4.
  // Y1 = 24 is lifted to 23 to keep one item row.
  if (layout.Y1 + r + 1 > screenRows) {
    layout.Y1 = std::min(layout.Y1, screenRows - 2);
    layout.Y2 = screenRows;
    r = layout.Y2 - layout.Y1 - 1;
  } else {
    layout.Y2 = layout.Y1 + r + 1;
  }
  layout.R = r;
  layout.Scroll = r < layout.N;
  return layout;
}

void Draw_Window(const PickLayout& layout) {
  const PickListSettingsRecord& s = PickListSettings;
  console::Draw_Frame(Byte(layout.X1), Byte(layout.Y1), Byte(layout.X2), Byte(layout.Y2),
                      s.PickFrameFg, s.PickFrameBg, s.PickFrameStyle);
  console::Clear_Area(layout.X1 + 1, layout.Y1 + 1, layout.X2 - 1, layout.Y2 - 1, s.PickItemFg,
                      s.PickItemBg);
}

void Draw_Bar_Note(const PickLayout& layout, int item) {
  const PickListSettingsRecord& s = PickListSettings;
  const int inside = layout.X2 - layout.X1 - 1;
  if (inside < 6) return;
  // The plain frame row is laid down first, since the previous item's note may be longer than the
  // new one.
  console::Write_At(Byte(layout.X1 + 1), Byte(layout.Y2), console::Make_Attr(s.PickFrameFg, s.PickFrameBg),
                    std::string(static_cast<std::size_t>(inside),
                                static_cast<char>(console::Frame_Chars(s.PickFrameStyle).Horizontal)));
  // A note names the item; cut, it keeps its end, where a path's file name is.
  const std::string note = console::Fit_End(s.PickBarNote(Byte(item)), static_cast<std::size_t>(inside - 4));
  if (note.empty()) return;
  console::Write_At(Byte(layout.X1 + 2), Byte(layout.Y2), console::Make_Attr(s.PickFrameFg, s.PickFrameBg),
                    " " + note + " ");
}

void Draw_Line(const PickLayout& layout, int item, bool highlighted) {
  const PickListSettingsRecord& s = PickListSettings;
  // The row depends on PickTop, so a change of PickTop calls for Redraw_All. With Y1 = 7 and
  // PickTop = 5, item 8 is on row 11.
  const std::uint8_t row = Byte(layout.Y1 + 1 + item - PickTop);
  const std::uint8_t col = Byte(layout.X1 + 1);
  const std::string_view source = Item_Text(layout, item);
  const char tag =
      PickTags[static_cast<std::size_t>(item)] ? static_cast<char>(s.PickTagMark) : ' ';
  const std::string text = console::Fit_Left(source, Byte(layout.W), ' ');

  std::string line;
  line.reserve(text.size() + 4);
  line += highlighted ? static_cast<char>(s.PickLeftMark) : ' ';
  line += tag;
  line += ' ';
  line += text;
  line += highlighted ? static_cast<char>(s.PickRightMark) : ' ';

  if (highlighted) {
    console::Write_At(col, row, console::Make_Attr(s.PickBarFg, s.PickBarBg), line);
    if (s.PickBarNote != nullptr) Draw_Bar_Note(layout, item);
    return;
  }
  console::Write_At(col, row, console::Make_Attr(s.PickItemFg, s.PickItemBg), line);
  // k counts from 1, and 0 means no capital. One beyond the item width is left out, or it would
  // land on the right mark's column or the frame.
  const int k = console::First_Upper_Pos(source);
  if (k != 0 && k <= layout.W) {
    console::Write_At(Byte(layout.X1 + 3 + k), row,
                      console::Make_Attr(s.PickLetterFg, s.PickItemBg),
                      std::string(1, source[static_cast<std::size_t>(k - 1)]));
  }
}

void Draw_Arrows(const PickLayout& layout) {
  if (!layout.Scroll) return;
  const PickListSettingsRecord& s = PickListSettings;
  // When nothing more lies in a direction, the frame side is redrawn there to wipe an arrow left
  // from an earlier position.
  const auto arrow_or_side = [&](int row, bool arrow, char ch) {
    if (arrow) {
      console::Write_Color(Byte(layout.X2), Byte(row), s.PickFrameFg, s.PickFrameBg,
                           std::string(1, ch));
    } else {
      console::Draw_VLine(layout.X2, row, row, s.PickFrameFg, s.PickFrameBg, s.PickFrameStyle);
    }
  };
  arrow_or_side(layout.Y1 + 1, PickTop > 1, ArrowUp);
  arrow_or_side(layout.Y2 - 1, PickTop + layout.R - 1 < layout.N, ArrowDown);
}

void Redraw_All(const PickLayout& layout) {
  for (int item = PickTop; item <= PickTop + layout.R - 1; ++item) Draw_Line(layout, item, false);
  Draw_Line(layout, PickCurrent, true);
  Draw_Arrows(layout);
}

// Moves the bar to an item already on the visible rows.
void Move_Bar(const PickLayout& layout, int item) {
  Draw_Line(layout, PickCurrent, false);
  PickCurrent = Byte(item);
  Draw_Line(layout, PickCurrent, true);
}

// The top row that shows the last page in full.
std::uint8_t Last_Page_Top(const PickLayout& layout) { return Byte(layout.N - layout.R + 1); }

void Key_Down(const PickLayout& layout, std::uint8_t key) {
  Draw_Line(layout, PickCurrent, false);
  // Only the arrow key wraps round, and only when the whole list is visible; the mouse code stops
  // at the last item.
  if (PickCurrent < layout.N) {
    ++PickCurrent;
  } else if (!layout.Scroll && key == KeyDown) {
    PickCurrent = 1;
  }
  if (PickCurrent > PickTop + layout.R - 1) {
    ++PickTop;
    Redraw_All(layout);
  } else {
    Draw_Line(layout, PickCurrent, true);
  }
}

void Key_Up(const PickLayout& layout, std::uint8_t key) {
  Draw_Line(layout, PickCurrent, false);
  if (PickCurrent > 1) {
    --PickCurrent;
  } else if (!layout.Scroll && key == KeyUp) {
    PickCurrent = Byte(layout.N);
  }
  if (PickCurrent < PickTop) {
    --PickTop;
    Redraw_All(layout);
  } else {
    Draw_Line(layout, PickCurrent, true);
  }
}

void Page_Up(const PickLayout& layout) {
  const int r = layout.R;
  if (!layout.Scroll) {
    if (PickCurrent > 1) Move_Bar(layout, 1);
    return;
  }
  // Bar and page go back by the same r, so the bar keeps its row: with r = 10, item 25 and top 20
  // become 15 and 10. Near the start the page stops at 1, so item 12 and top 5 become 2 and 1.
  if (PickCurrent > r) {
    PickCurrent = Byte(PickCurrent - r);
    PickTop = PickTop > r ? Byte(PickTop - r) : 1;
  } else {
    PickCurrent = 1;
    PickTop = 1;
  }
  Redraw_All(layout);
}

void Page_Down(const PickLayout& layout) {
  const int r = layout.R;
  const int n = layout.N;
  if (!layout.Scroll) {
    if (PickCurrent < n) Move_Bar(layout, n);
    return;
  }
  // With n = 25 and r = 10, item 12 and top 8 lead to item 22; top 18 would show rows past the
  // end, so it becomes 16.
  if (PickCurrent + r <= n) {
    PickCurrent = Byte(PickCurrent + r);
    const int top = PickTop + r;
    PickTop = top + r - 1 > n ? Last_Page_Top(layout) : Byte(top);
  } else {
    PickCurrent = Byte(n);
    PickTop = Last_Page_Top(layout);
  }
  Redraw_All(layout);
}

void Letter_Jump(const PickLayout& layout, char letter) {
  int found = 0;
  // The search starts after the bar, wraps round and leaves out the current item, so repeating a
  // letter walks through its items. From item 4 of 5 the order is 5, 1, 2, 3.
  for (int step = 1; step < layout.N; ++step) {
    const int item = (PickCurrent - 1 + step) % layout.N + 1;
    if (console::First_Upper_Char(Item_Text(layout, item)) == letter) {
      found = item;
      break;
    }
  }
  if (found == 0) return;
  if (found >= PickTop && found <= PickTop + layout.R - 1) {
    Move_Bar(layout, found);
    return;
  }
  PickCurrent = Byte(found);
  // The found item goes to the top row unless that would leave rows empty: with 30 items and 10
  // rows, item 12 gives top 12 but item 25 gives top 21.
  PickTop = found + layout.R - 1 > layout.N ? Last_Page_Top(layout) : Byte(found);
  Redraw_All(layout);
}

// One key after the hook; true when it ends the list.
bool Handle_Key(const PickLayout& layout, std::uint8_t key) {
  const PickListSettingsRecord& s = PickListSettings;
  // The order of the tests sets the priority: exit keys win over tagging, and tag keys over
  // movement and letters. Both sets see the key before case folding, so 'a' and 'A' are separate
  // members.
  if (s.PickExitKeys[key]) return true;
  // A hook can set the key to 0 to have it ignored, unless 0 is itself an exit key.
  if (key == 0) return false;
  if (s.PickTagging && s.PickTagKeys[key]) {
    PickTags.flip(PickCurrent);
    Draw_Line(layout, PickCurrent, true);
    return false;
  }
  const std::uint8_t upper = Upper_Key(key);
  switch (upper) {
    case KeyEsc:
    case console::MouseRightButton: return s.PickEscAllowed;
    case KeyDown:
    case console::MouseDown: Key_Down(layout, upper); break;
    case KeyUp:
    case console::MouseUp: Key_Up(layout, upper); break;
    case KeyHome:
      if (PickCurrent != 1) {
        PickCurrent = 1;
        PickTop = 1;
        Redraw_All(layout);
      }
      break;
    case KeyEnd:
      if (PickCurrent != layout.N) {
        PickCurrent = Byte(layout.N);
        PickTop = Last_Page_Top(layout);
        Redraw_All(layout);
      }
      break;
    case KeyPgUp: Page_Up(layout); break;
    case KeyPgDn: Page_Down(layout); break;
    default:
      if (upper >= 'A' && upper <= 'Z') Letter_Jump(layout, static_cast<char>(upper));
      break;
  }
  return false;
}

}  // namespace

void Pick_List_Defaults() {
  PickListSettings = PickListSettingsRecord{};
  if (!console::ColorScreen) {
    PickListSettings.PickFrameFg = 15;
    PickListSettings.PickFrameBg = 0;
    PickListSettings.PickItemBg = 0;
    PickListSettings.PickBarBg = 0;
  }
  PickTop = 1;
  PickCurrent = 1;
}

void Pick_List(std::span<const std::string> items) {
  PickTop = 1;
  PickCurrent = 1;
  PickTags.reset();
  if (items.empty()) {
    PickLastKey = 0;
    return;
  }
  // Positions are bytes and PickTags ends at bit 255, so a longer list is cut before the layout
  // counts it.
  if (items.size() > PickMaxItems) items = items.first(PickMaxItems);

  // The geometry holds for the whole call: a hook that changes the size settings does not alter
  // the open window, while colours and key sets are read anew at each use.
  const PickLayout layout = Make_Layout(items);
  Draw_Window(layout);
  Redraw_All(layout);

  for (;;) {
    std::uint8_t key = console::Read_Key();
    if (PickListSettings.PickHook != nullptr) PickListSettings.PickHook(key, PickCurrent);
    if (Handle_Key(layout, key)) {
      PickLastKey = key;
      return;
    }
  }
}

}  // namespace ui
