// The file picker: a framed box listing one folder (sub-folders first, then the files that
// match a mask) in columns or in a detailed one-column view, with a highlight bar moved by
// the keys and the mouse codes, folder navigation, sorting, a help screen, a box to type a
// folder and mask, and a prompt to type a name. One call yields one path; the screen and
// the cursor are put back as they were.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

// The settings of every call: defaults at start-up (colours by ColorScreen), then changed
// only by callers just before a call; each keeps the last value set for the rest of the run.
struct FilePickerOptionsRecord {
  std::uint8_t BoxLeft = 0;  // 1..80 (at most 80 - width) places the box, else centred
  std::uint8_t BoxTop = 0;   // 1..ScreenRows - 2, else row 5
  std::uint8_t BoxRows = 0;  // list rows 1..23, else 8
  std::uint8_t SearchAttr = 0x31;
  std::uint8_t FrameStyle = 1;  // 0..4, or 5..9 for style - 5 with a shadow
  std::uint8_t FrameFg = 7, FrameBg = 1;
  std::uint8_t HotFg = 14;
  std::uint8_t ListBg = 0;
  std::uint8_t ListFg = 15;
  std::uint8_t DirFg = 14;
  std::uint8_t BarFg = 0, BarBg = 3;
  bool EscAllowed = true;
  bool StartLong = true;
  std::uint8_t Columns = 5;
  bool HeaderArea = true;
  bool RestoreScreen = true;
  bool HelpKey = true;
  bool SpaceToggle = true;
  bool ZoomKey = true;
  std::uint8_t ZoomBottom = 25;
  bool SortKeys = true;
  std::uint8_t StartSort = 1;
  std::uint8_t StartAscending = 1;  // ascending when 1
  bool DirNavigation = true;
  bool DirSelectable = false;
  bool TypeName = true;
};

extern FilePickerOptionsRecord FilePickerOptions;

// Pick_File's statuses.
enum PickStatus : std::uint16_t {
  PickChosen = 0,       // a file chosen or a name typed (or a folder, with DirSelectable)
  PickCancelled = 1,    // Esc or the right button
  PickNoMemory = 2,     // no room to save the screen, or memory ran out on the first reading
  PickNothing = 3,      // nothing to list and the no-files prompt left empty
  PickNoCurrentDir = 99,
};

// The start-up: FilePickerOptions to its defaults and MouseColThreshold 3 for the run.
// Called once, after the keyboard and line-editor start-ups.
void Init_File_Picker();

// Lists Mask (its first PickerPathMax characters: a bare mask, listed in the current
// folder, or a path from a root) and returns the chosen path with Status; the path is
// empty unless Status is 0, and always absolute otherwise: what the sysop types is taken
// inside the folder listed. A path longer than PickerPathMax is refused with an error box,
// and the sysop picks again.
std::string Pick_File(std::string_view mask, std::uint16_t& status);

}  // namespace ui
