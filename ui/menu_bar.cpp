/*
 * Runs a menu bar on row 1 and the pull-downs below it. MenuTree holds the titles, items, hints
 * and actions, and MenuState the title columns, the current bar and each bar's remembered item.
 * Menu_Bar_Select returns the chosen title's number, and Menu_Pull_Down runs that bar's items
 * until Esc. Both save the screen before drawing over it and restore it on leaving, so pushes and
 * pops must stay paired. Titles need their columns from Place_Bar_Titles before they are drawn.
 */
#include "ui/menu_bar.h"

#include <algorithm>

#include "platform/screen_device.h"
#include "ui/keys.h"
#include "ui/save_stack.h"
#include "ui/screen.h"

namespace ui {

std::array<MenuBarEntry, MenuBarCount + 1> MenuTree;
MenuStateRecord MenuState;

namespace {


constexpr std::uint8_t TitleFg = 7, TitleBg = 0;
constexpr std::uint8_t SelectedTitleFg = 1, SelectedTitleBg = 3;
constexpr std::uint8_t PullDownFrameFg = 11, PullDownFrameBg = 0;
constexpr std::uint8_t PullDownFillFg = 7, PullDownFillBg = 0;
constexpr std::uint8_t ItemFg = 7, ItemBg = 0;
constexpr std::uint8_t SelectedItemFg = 1, SelectedItemBg = 7;

// Titles and items are filled from 1 without gaps; the first empty one ends them.
int Bar_Count() {
  int n = 0;
  while (n < MenuBarCount && !MenuTree[n + 1].Title.empty()) ++n;
  return n;
}

int Item_Count(int bar) {
  int n = 0;
  while (n < MenuItemCount && !MenuTree[bar].Items[n + 1].Text.empty()) ++n;
  return n;
}

// Both wrap round: with n 5, Next turns 5 into 1 and Previous turns 1 into 5.
int Next(int i, int n) { return i >= n ? 1 : i + 1; }
int Previous(int i, int n) { return i <= 1 ? n : i - 1; }

void Draw_Title(int bar, std::uint8_t fg, std::uint8_t bg) {
  Put_Text(MenuTree[bar].Title, fg, bg, MenuState.TitleColumn[bar], 1);
}

// Padding to the pull-down's width makes the selection colour fill the whole row, not just the
// text.
void Draw_Item(int bar, int item, int width, std::uint8_t fg, std::uint8_t bg) {
  Put_Text(Pad_Right(MenuTree[bar].Items[item].Text, static_cast<std::size_t>(width)), fg, bg,
           MenuState.TitleColumn[bar] + 1, item + 2);
}

// The remembered item of Bar, kept inside its pull-down should the tree have shrunk.
int Remembered(int bar, int count) {
  return std::clamp(MenuState.RememberedItem[bar], 1, std::max(count, 1));
}

bool Keyboard_Present() { return platform::Installed_Screen_Device() != nullptr; }

}  // namespace

void Reset_Menu() {
  for (MenuBarEntry& bar : MenuTree) bar = MenuBarEntry{};
  MenuState = MenuStateRecord{};
  MenuState.TitleColumn[1] = 2;
  MenuState.RememberedItem.fill(1);
  MenuState.CurrentBar = 1;
}

// Each column builds on the one before, leaving two blanks between titles: a 4-letter first title
// at 2 puts the second at 8. Run it again after titles change.
void Place_Bar_Titles() {
  MenuState.TitleColumn[1] = 2;
  for (int i = 2; i <= MenuBarCount; ++i)
    MenuState.TitleColumn[i] = MenuState.TitleColumn[i - 1] + static_cast<int>(MenuTree[i - 1].Title.size()) + 2;
}

void Draw_Menu_Bar() {
  for (int i = 1; i <= MenuBarCount; ++i)
    if (!MenuTree[i].Title.empty()) Draw_Title(i, TitleFg, TitleBg);
}

void Open_Pull_Down(int bar, int& width, int& count) {
  count = Item_Count(bar);
  width = 0;
  for (int j = 1; j <= count; ++j) width = std::max(width, static_cast<int>(MenuTree[bar].Items[j].Text.size()));

  const int x1 = MenuState.TitleColumn[bar];
  // The frame adds one column and one row on each side: 3 items of width 10 at column 2 take
  // columns 2 to 13 and rows 2 to 6, with the items on rows 3 to 5.
  Open_Window(x1, 2, x1 + width + 1, count + 3, PullDownFrameFg, PullDownFrameBg, PullDownFillFg, PullDownFillBg,
              "", 0, 0);
  for (int j = 1; j <= count; ++j) Put_Text(MenuTree[bar].Items[j].Text, ItemFg, ItemBg, x1 + 1, j + 2);
  Draw_Menu_Bar();
  Draw_Title(bar, SelectedTitleFg, SelectedTitleBg);
}

int Menu_Bar_Select() {
  Draw_Menu_Bar();
  // Saved after the bar is drawn plain, so the restore also removes the title highlight.
  Push_Screen();
  // At least 1, because std::clamp needs its upper bound not to be below its lower one.
  const int n = std::max(Bar_Count(), 1);
  int t = std::clamp(MenuState.CurrentBar, 1, n);
  int p = t;

  // Without a keyboard nothing can be chosen but the title already selected.
  while (Keyboard_Present()) {
    Draw_Title(t, SelectedTitleFg, SelectedTitleBg);
    Show_Hint(MenuTree[t].Hint);
    // p is the title highlighted in the previous round; it goes back to plain colours once the
    // selection has moved.
    if (p != t) Draw_Title(p, TitleFg, TitleBg);
    p = t;

    const KeyPress key = Read_Key_Press();
    if (!key.Extended) {
      if (key.Code == CharEnter) break;
      // Esc and other ordinary keys are ignored here; only Enter or Down leaves the loop.
      continue;
    }
    if (key.Code == ScanRight) {
      t = Next(t, n);
    } else if (key.Code == ScanLeft) {
      t = Previous(t, n);
    } else if (key.Code == ScanDown) {
      break;
    }
  }

  MenuState.CurrentBar = t;
  Pop_Screen();
  return t;
}

void Menu_Pull_Down(int bar) {
  const int n = std::max(Bar_Count(), 1);
  Draw_Menu_Bar();
  Push_Screen();
  int width = 0;
  int count = 0;
  Open_Pull_Down(bar, width, count);
  int cur = Remembered(bar, count);
  int p = cur;

  for (;;) {
    if (count > 0) {
      Draw_Item(bar, cur, width, SelectedItemFg, SelectedItemBg);
      Show_Hint(MenuTree[bar].Items[cur].Hint);
      if (p != cur) Draw_Item(bar, p, width, ItemFg, ItemBg);
    }
    p = cur;

    const KeyPress key = Read_Key_Press();
    if (!key.Extended) {
      if (key.Code == CharEnter) {
        MenuState.RememberedItem[bar] = cur;
        if (MenuAction action = MenuTree[bar].Items[cur].Action; count > 0 && action != nullptr) {
          // The action gets its own saved screen, so the open pull-down is back when it returns.
          Push_Screen();
          action();
          Pop_Screen();
        }
      } else if (key.Code == CharEsc) {
        MenuState.RememberedItem[bar] = cur;
        Pop_Screen();
        return;
      }
      continue;
    }

    if (key.Code == ScanDown) {
      cur = Next(cur, count);
    } else if (key.Code == ScanUp) {
      cur = Previous(cur, count);
    } else if (key.Code == ScanRight || key.Code == ScanLeft) {
      // Removes the old pull-down, then saves the uncovered screen again for the next one, keeping
      // a single save outstanding.
      Pop_Screen();
      Push_Screen();
      MenuState.RememberedItem[bar] = cur;
      bar = key.Code == ScanRight ? Next(bar, n) : Previous(bar, n);
      Open_Pull_Down(bar, width, count);
      // Makes the next Menu_Bar_Select start on the bar reached here.
      MenuState.CurrentBar = bar;
      cur = p = Remembered(bar, count);
    }
  }
}

}  // namespace ui
