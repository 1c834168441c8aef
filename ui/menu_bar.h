// The pull-down menu bar on row 1: titles on the bar, a pull-down of items under each, a
// hint for the selected item on the hint line, and an action run for an item chosen with
// Enter. Only the arrow keys, Enter and Esc work. Bars and items are numbered from 1.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ui {

inline constexpr int MenuBarCount = 10;
inline constexpr int MenuItemCount = 20;
inline constexpr std::size_t MenuTitleMax = 20;
inline constexpr std::size_t MenuTextMax = 40;
inline constexpr std::size_t MenuHintMax = 79;

using MenuAction = void (*)();

struct MenuEntry {
  std::string Text;  // empty: a free item
  MenuAction Action = nullptr;
  std::string Hint;
};

struct MenuBarEntry {
  std::string Title;  // empty: the bar ends before it
  std::string Hint;
  std::array<MenuEntry, MenuItemCount + 1> Items;  // [1]..[20]; [0] is unused
};

// [1]..[10]; [0] is unused.
extern std::array<MenuBarEntry, MenuBarCount + 1> MenuTree;

struct MenuStateRecord {
  std::array<int, MenuBarCount + 1> TitleColumn{};  // [1] is 2
  std::array<int, MenuBarCount + 1> RememberedItem{};  // item selected when a pull-down opens
  int CurrentBar = 1;
};

extern MenuStateRecord MenuState;

// Clears the tree and sets the menu state to its start values; the framework's start-up.
void Reset_Menu();

// Title columns from the filled titles: 2, then each title's length + 2 further on.
void Place_Bar_Titles();
void Draw_Menu_Bar();
// Opens the pull-down of Bar; Width is its longest item text, Count its items.
void Open_Pull_Down(int bar, int& width, int& count);
// Lets the user choose a title with Left, Right, and Enter or Down; returns its number.
int Menu_Bar_Select();
// Runs the pull-down of Bar until Esc; Left and Right move to the neighbouring pull-downs
// and change MenuState.CurrentBar.
void Menu_Pull_Down(int bar);

}  // namespace ui
