// A general list box: up to 255 short strings in a framed window, a highlight bar moved by
// the keys and the mouse codes, a jump by an item's first capital letter, and tags toggled
// by chosen keys. Looks and keys come from PickListSettings, which stays in force until a
// caller changes it. The window stays drawn when the list returns.
#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

namespace ui {

inline constexpr int PickMaxItems = 255;

using PickKeySet = std::bitset<256>;
inline PickKeySet Pick_Key_Set(std::initializer_list<std::uint8_t> keys) {
  PickKeySet set;
  for (std::uint8_t key : keys) set.set(key);
  return set;
}

// Called with every key before the list looks at it; may change the key.
using PickHookProcedure = void (*)(std::uint8_t& key, std::uint8_t current);

// The text shown on the window's bottom frame row while an item is under the bar (the
// whole of a line cut to the width, say); one too long for the row loses its start.
using PickNoteProcedure = std::string (*)(std::uint8_t item);

// The start values are the defaults on a colour screen.
struct PickListSettingsRecord {
  std::uint8_t PickX = 0;  // 0: centred; else the left edge (PickAnchorLeft) or the right edge
  std::uint8_t PickY = 0;  // top edge; 0 means row 7
  bool PickAnchorLeft = true;
  std::uint8_t PickRows = 0;   // item rows; 0 means 10
  std::uint8_t PickWidth = 0;  // item text width; 0 means the longest item + 1
  bool PickEscAllowed = true;  // Esc and the right button (132) end the list
  std::uint8_t PickFrameStyle = 1;
  std::uint8_t PickFrameFg = 14, PickFrameBg = 1;
  std::uint8_t PickLetterFg = 15;
  std::uint8_t PickItemFg = 7, PickItemBg = 1;
  std::uint8_t PickBarFg = 15, PickBarBg = 4;
  std::uint8_t PickLeftMark = 16, PickRightMark = 17;
  std::uint8_t PickTagMark = 251;
  bool PickTagging = true;
  PickKeySet PickExitKeys = Pick_Key_Set({13, 133});  // Enter and the left button
  PickKeySet PickTagKeys = Pick_Key_Set({32});         // Space
  PickHookProcedure PickHook = nullptr;  // nullptr does nothing
  PickNoteProcedure PickBarNote = nullptr;  // nullptr: the frame row stays plain
};

extern PickListSettingsRecord PickListSettings;

// The list's state, shared with the caller. Items are numbered from 1; PickTags[i] is item i.
extern std::uint8_t PickTop;
extern std::uint8_t PickCurrent;
extern std::uint8_t PickLastKey;
extern std::bitset<PickMaxItems + 1> PickTags;

// Every setting to its default (colours by ColorScreen now), PickTop = PickCurrent = 1.
void Pick_List_Defaults();

// Runs the list over Items (each shown up to 80 characters) until an exit key, then fills
// PickLastKey, PickTags and PickCurrent. Tags start cleared on every call. Only the first
// 255 items are listed; with none it returns at once, draws nothing and leaves
// PickLastKey 0. A window that would leave the screen is narrowed, or lifted to show one
// row.
void Pick_List(std::span<const std::string> items);

}  // namespace ui
