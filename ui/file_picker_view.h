// The file picker's screen side: the box's geometry, the window with its frame and divider,
// the header, the entry lines of both views and the page of entries with the highlight bar.
// Internal to the picker; the key loop (file_picker.cpp) drives it, and tests and the
// page-drawing benchmark use it directly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/file_list.h"

namespace ui {

// The width of one column of the short view, and of the detailed view's box.
inline constexpr int ShortColumnWidth = 14;
inline constexpr int DetailedWidth = 54;
// The detailed entry line; the short one is a name of ShortNameWidth.
inline constexpr int DetailedLineWidth = 51;
inline constexpr int ShortNameWidth = 12;

// What one picker call shows: the list, where its box is, and which entries are on the page.
struct PickerView {
  FileList List;
  std::string Dir;   // the folder listed, ending in a separator
  std::string Mask;  // applied to files
  std::uint8_t SortOrder = SortDos;
  bool Ascending = true;

  // Geometry: screen columns and rows of the box.
  int Left = 0, Right = 0, Top = 0;
  int ListTop = 0;  // the divider row, or Top without a header
  int Bottom = 0, ListRows = 0, NormalBottom = 0;
  int Cols = 1;  // 1 in the detailed view
  bool Long = false, Zoomed = false;

  // 1-based indexes in the current direction.
  std::int32_t Current = 1, FirstShown = 1, LastShown = 0;

  std::int32_t Count() const { return List.Count(); }
  const FileEntry& Entry(std::int32_t index) const { return List.Entry_At(index, Ascending); }
  std::int32_t Page_Size() const { return Cols * ListRows; }
};

// Long, Cols and the box from FilePickerOptions and ScreenRows; NormalBottom is left alone.
void Compute_Geometry(PickerView& view);

// The empty box: blanked, framed (with a shadow for styles 5 to 9), the divider with its ends.
void Draw_Window(const PickerView& view);
// The header in its three forms, or only the path line on the top frame row.
void Draw_Header(const PickerView& view);
// Dir + Mask as the header shows it: when longer than Width - 2, character 17 and the last
// Width - 4 characters (Width - 3 on the frame row).
std::string Path_Line(std::string_view path, int width, bool onFrameRow);

// The whole name, exact size and date of the entry under the bar, in at most Width
// characters: the date goes first, then the size, when the row is too short for them;
// a name longer than the row keeps its end, marked by StartCutMark.
std::string Entry_Details(const FileEntry& entry, std::size_t width);

// The entry lines, without the blank on either side.
std::string Short_Entry_Line(const FileEntry& entry);
std::string Detailed_Entry_Line(const FileEntry& entry);
// A size in at most 8 characters: exact up to 99,999,999 bytes, then in K, M, G or T.
std::string Size_Text(std::int64_t size);

// LastShown for FirstShown: a page on, at most Count.
void Set_Last_Shown(PickerView& view);
// The last page ending at entry E, with E on its last row.
void Align_Last_Page(PickerView& view, std::int32_t e);
// One entry of the page, in its colours or the bar's; an entry off the page is not drawn.
// The bar's entry also puts its details on the box's bottom frame row.
void Draw_Entry(const PickerView& view, std::int32_t index, bool highlighted);
// Every entry from FirstShown to LastShown, Current with the bar. Constant time an entry.
void Draw_Page(const PickerView& view);
// The bar from Current to an entry on the same page.
void Move_Bar(PickerView& view, std::int32_t to);

// The list area of the window, blanked in the list colours, and a blinking message at its
// first row ("Reading files", "Sorting files"); "No files ... " is written steady.
void Clear_List_Area(const PickerView& view);
void Show_List_Message(const PickerView& view, std::string_view text, bool blinking);

}  // namespace ui
