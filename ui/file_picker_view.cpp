/*
 * Works out where the picker's box goes and paints it in text mode, taking everything from a
 * PickerView, FilePickerOptions and the screen size. Compute_Geometry has to fill the box fields
 * first, because the painting functions derive their positions from them; ListTop equal to Top is
 * the shared sign for a box without a header. Draw_Window blanks the whole box, so the header and
 * the entries are painted after it. Set_Last_Shown or Align_Last_Page settles the range FirstShown
 * to LastShown, and Draw_Page, Move_Bar and Draw_Entry paint inside that range. The bar goes
 * through Draw_Entry, which also renews the details on the bottom frame row.
 */
#include "ui/file_picker_view.h"

#include <algorithm>
#include <array>

#include "console/screen_areas.h"
#include "console/string_utilities.h"
#include "console/video.h"
#include "platform/cp437.h"
#include "ui/file_picker.h"

namespace ui {
namespace {

using console::Make_Attr;

constexpr int DefaultListRows = 8;
// With the two frame rows, 23 list rows fill a 25-row screen.
constexpr int MaxListRows = 23;
constexpr int DefaultTop = 5;
// The header's three rows and the divider.
constexpr int HeaderRows = 4;
// The largest n for which n * 14 + 1, the box width in Compute_Geometry, still fits: on 80 columns
// 79 / 14 gives 5, a width of 71.
constexpr int MaxColumns = (console::ScreenColumns - 1) / ShortColumnWidth;
constexpr int ShadowedStyles = 5;  // styles 5 to 9 are 0 to 4 with a shadow
constexpr char ShadowChar = static_cast<char>(219);
constexpr char PathCutMark = 17;
constexpr std::string_view EnterSign = "\x11\xD9";  // characters 17 and 217

// Indexed by the month number itself, 1 to 12; each name carries its own trailing blank.
constexpr std::array<std::string_view, 13> MonthNames{
    "", "Jan ", "Feb ", "Mar ", "Apr ", "May ", "Jun ", "Jul ", "Aug ", "Sep ", "Oct ", "Nov ", "Dec "};

struct DividerEnds {
  char AtLeft, AtRight;
};

// The divider's ends join the frame's sides: single or double as the style has them.
DividerEnds Divider_Ends(std::uint8_t frameStyle) {
  switch (frameStyle) {
    case 1: case 6: return {static_cast<char>(195), static_cast<char>(180)};
    case 2: case 7: return {static_cast<char>(204), static_cast<char>(185)};
    case 3: case 8: return {static_cast<char>(199), static_cast<char>(182)};
    case 4: case 9: return {static_cast<char>(198), static_cast<char>(181)};
    // Styles 0 and 5 come here, and blanks then replace the frame's sides at the divider row.
    default: return {' ', ' '};
  }
}

// Only 5 to 9 count; a style of 10 or more has no shadow, and Plain_Style passes it on unchanged.
bool Shadowed(std::uint8_t frameStyle) { return frameStyle >= ShadowedStyles && frameStyle < 2 * ShadowedStyles; }

// Left and Right are both columns of the box, so this is one less than the columns it covers: 4 to
// 75 gives 71 for 72 columns.
int Box_Width(const PickerView& view) { return view.Right - view.Left; }

void Put(int col, int row, std::uint8_t fore, std::uint8_t back, std::string_view text) {
  console::Put_Text(col, row, Make_Attr(fore, back), text);
}

void Clear(int x1, int y1, int x2, int y2, std::uint8_t fore, std::uint8_t back) {
  console::Clear_Area(static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y1), static_cast<std::int16_t>(x2),
                      static_cast<std::int16_t>(y2), fore, back);
}

std::uint16_t Plain_Style(std::uint8_t frameStyle) {
  return Shadowed(frameStyle) ? frameStyle - ShadowedStyles : frameStyle;
}

// "Mar 05,1994    2:07p", as the detailed view shows the date and time.
std::string Date_Time_Text(std::uint32_t packed, std::string_view gap) {
  // The DOS packed form: the date in the high word (7 bits of years since 1980, 4 of month, 5 of
  // day), the time in the low word (5 bits of hour, 6 of minute, the rest seconds, not shown).
  // 0x1C6570E0 splits into 0x1C65, which is March 5, 1994, and 0x70E0, which is 14:07.
  const unsigned date = packed >> 16;
  const unsigned time = packed & 0xFFFFu;
  const unsigned year = 1980 + (date >> 9);
  const unsigned month = (date >> 5) & 0x0Fu;
  const unsigned day = date & 0x1Fu;
  const unsigned hour = time >> 11;
  const unsigned minute = (time >> 5) & 0x3Fu;
  std::string text;
  // Four bits can hold up to 15 but the table ends at 12, so a damaged date loses its month name
  // instead of reading past the table.
  if (month < MonthNames.size()) text += MonthNames[month];
  text += console::Fit_Right(std::to_string(day), 2, '0');
  text += ',';
  text += std::to_string(year);
  text += gap;
  text += console::Fit_Right(std::to_string(hour > 12 ? hour - 12 : hour), 2, ' ');
  text += ':';
  text += console::Fit_Right(std::to_string(minute), 2, '0');
  text += hour > 12 ? 'p' : 'a';
  return text;
}

}  // namespace

void Compute_Geometry(PickerView& view) {
  const FilePickerOptionsRecord& o = FilePickerOptions;
  const int screenRows = console::ScreenRows;
  // A column count of 0 would divide by zero, and more than fit would run off the screen.
  const int columns = std::clamp<int>(o.Columns, 1, MaxColumns);
  view.Cols = view.Long ? 1 : columns;

  // Each short column is a name of 12 with a blank on either side, 14 in all, so five columns need
  // 70 inside the frame and a width of 71.
  const int width = view.Long ? DetailedWidth : columns * ShortColumnWidth + 1;
  const int room = console::ScreenColumns - width;
  // The cap at room keeps Right within the screen. A width of 71 on 80 columns leaves room 9:
  // centred, the box runs from 4 to 75, and a BoxLeft of 40 is pulled back to 9.
  view.Left = o.BoxLeft >= 1 && o.BoxLeft <= console::ScreenColumns ? std::min<int>(o.BoxLeft, room) : room / 2;
  view.Right = view.Left + width;

  view.ListRows = o.BoxRows >= 1 && o.BoxRows <= MaxListRows ? o.BoxRows : DefaultListRows;
  view.Top = o.BoxTop >= 1 && o.BoxTop <= screenRows - 2 ? o.BoxTop : DefaultTop;
  // A box starting too low gives up its header: on 25 rows Top 18 keeps it (22 < 23) and Top 19
  // does not.
  const bool header = o.HeaderArea && view.Top + HeaderRows < screenRows - 2;
  view.ListTop = header ? view.Top + HeaderRows : view.Top;

  // One row for the divider or top frame, the list rows, then the bottom frame: ListTop 9 with 8
  // rows gives 18.
  view.Bottom = view.ListTop + view.ListRows + 1;
  if (view.Bottom > screenRows) {
    // The box moves up rather than shrink.
    view.Bottom = screenRows;
    view.ListTop = view.Bottom - view.ListRows - 1;
    view.Top = header ? view.ListTop - HeaderRows : view.ListTop;
  }
}

void Draw_Window(const PickerView& view) {
  const FilePickerOptionsRecord& o = FilePickerOptions;
  const bool header = view.ListTop != view.Top;
  if (header) {
    // The blanking covers the border cells too, so it must come before the frame is drawn.
    Clear(view.Left, view.Top, view.Right, view.ListTop - 1, o.FrameFg, o.FrameBg);
    Clear(view.Left, view.ListTop, view.Right, view.Bottom, o.ListFg, o.ListBg);
  } else {
    Clear(view.Left, view.Top, view.Right, view.Bottom, o.ListFg, o.ListBg);
  }

  const bool shadowed = Shadowed(o.FrameStyle);
  const std::uint16_t style = Plain_Style(o.FrameStyle);
  console::Draw_Frame(static_cast<std::int16_t>(view.Left), static_cast<std::int16_t>(view.Top),
                      static_cast<std::int16_t>(view.Right), static_cast<std::int16_t>(view.Bottom), o.FrameFg,
                      o.FrameBg, style);
  // The shadow needs a free column to the right and a free row below; without both, the plain
  // frame stands alone.
  if (shadowed && view.Right < console::ScreenColumns && view.Bottom < console::ScreenRows) {
    const std::string side(1, ShadowChar);
    for (int row = view.Top + 1; row <= view.Bottom + 1; ++row)
      console::Put_Text(view.Right + 1, row, console::ShadowAttr, side);
    // Ends at column Right; the corner cell at Right + 1 was already painted by the side strip.
    console::Put_Text(view.Left + 1, view.Bottom + 1, console::ShadowAttr,
                      std::string(static_cast<std::size_t>(view.Right - view.Left), ShadowChar));
  }

  // Drawn after the frame, since the divider's ends replace two cells of its sides.
  if (header) {
    console::Draw_HLine(static_cast<std::int16_t>(view.Left + 1), static_cast<std::int16_t>(view.Right - 1),
                        static_cast<std::int16_t>(view.ListTop), o.FrameFg, o.FrameBg, o.FrameStyle);
    const DividerEnds ends = Divider_Ends(o.FrameStyle);
    Put(view.Left, view.ListTop, o.FrameFg, o.FrameBg, std::string(1, ends.AtLeft));
    Put(view.Right, view.ListTop, o.FrameFg, o.FrameBg, std::string(1, ends.AtRight));
  }
}

std::string Path_Line(std::string_view path, int width, bool onFrameRow) {
  // Text starts at Left + 2, so width - 2 characters end just inside the right side. At width 71,
  // 69 characters are shown whole, while 70 become the mark and the last 67, or the last 68 on the
  // frame row.
  if (static_cast<int>(path.size()) <= width - 2) return std::string(path);
  const auto kept = static_cast<std::size_t>(std::max(0, onFrameRow ? width - 3 : width - 4));
  std::string line(1, PathCutMark);
  line += path.substr(path.size() - std::min(kept, path.size()));
  return line;
}

void Draw_Header(const PickerView& view) {
  const FilePickerOptionsRecord& o = FilePickerOptions;
  const int width = Box_Width(view);
  const std::string path = platform::Cp437_Shown(view.Dir + view.Mask);
  const std::int32_t files = view.List.Count() - view.List.DirCount();

  if (view.ListTop == view.Top) {
    Put(view.Left + 2, view.Top, o.FrameFg, o.FrameBg, Path_Line(path, width, true));
    return;
  }
  // Cols is 1 in the detailed view as well, so Long is tested to keep that 54-wide box out of this
  // narrow form.
  if (!view.Long && view.Cols < 3) {
    Put(view.Left + 2, view.Top + 1, o.HotFg, o.FrameBg, EnterSign);
    Put(view.Left + 5, view.Top + 1, o.FrameFg, o.FrameBg, "Select");
    Put(view.Left + 2, view.Top + 2, o.FrameFg, o.FrameBg, Path_Line(path, width, false));
    Put(view.Left + 2, view.Top + 3, o.FrameFg, o.FrameBg, "Files: ");
    Put(view.Left + 9, view.Top + 3, o.FrameFg, o.FrameBg, std::to_string(files));
    return;
  }

  Clear(view.Left + 1, view.Top + 1, view.Right - 1, view.ListTop - 1, o.FrameFg, o.FrameBg);
  Put(view.Left + 2, view.Top + 3, o.FrameFg, o.FrameBg, "Matching files: ");
  Put(view.Left + 18, view.Top + 3, o.FrameFg, o.FrameBg, std::to_string(files));
  const std::string total = "Total bytes: " + std::to_string(view.List.TotalBytes());
  // Right-aligned to end at Right - 2: with Right 75, a text of 19 characters starts at 55 and
  // ends at 73.
  Put(view.Right - 2 - static_cast<int>(total.size()) + 1, view.Top + 3, o.FrameFg, o.FrameBg, total);

  if (o.HelpKey) {
    Put(view.Left + 2, view.Top + 1, o.HotFg, o.FrameBg, "F1");
    Put(view.Left + 5, view.Top + 1, o.FrameFg, o.FrameBg, "Help");
  }
  // The three hints stay apart even at three columns, the narrowest box to get here (width 43):
  // Help ends at Left + 8, Select takes Left + 14 to Left + 22, and Space starts at Left + 30.
  const int select = view.Left - 1 + (view.Right - view.Left) / 2 - 6;
  Put(select, view.Top + 1, o.HotFg, o.FrameBg, EnterSign);
  Put(select + 3, view.Top + 1, o.FrameFg, o.FrameBg, "Select");
  if (o.SpaceToggle) {
    Put(view.Right - 13, view.Top + 1, o.HotFg, o.FrameBg, "Space");
    Put(view.Right - 7, view.Top + 1, o.FrameFg, o.FrameBg, "Toggle");
  }
  Put(view.Left + 2, view.Top + 2, o.FrameFg, o.FrameBg, Path_Line(path, width, false));
}

std::string Entry_Details(const FileEntry& entry, std::size_t width) {
  // The whole name is what tells entries apart; the size, then the date, follow while
  // they fit, and a name longer than the row keeps its end.
  std::string text = console::Fit_End(platform::Cp437_Shown(entry.FullName), width);
  const std::string size = "  " + (entry.Is_Directory() ? std::string("<DIR>") : std::to_string(entry.Size));
  // Returning here means a date is never shown without the size before it.
  if (text.size() + size.size() > width) return text;
  text += size;
  const std::string date = "  " + Date_Time_Text(entry.Time, " ");
  if (text.size() + date.size() <= width) text += date;
  return text;
}

std::string Short_Entry_Line(const FileEntry& entry) { return console::Fit_File_Name(entry.FullName, ShortNameWidth); }

std::string Size_Text(std::int64_t size) {
  // Cutting a long figure to eight digits would show a wrong size, so large files are
  // shown in a larger unit, rounded up.
  constexpr std::int64_t Fits = 99'999'999;
  constexpr std::int64_t FitsWithUnit = 9'999'999;
  if (size <= Fits) return std::to_string(size);
  std::int64_t amount = size;
  // Each pass rounds up, so the figure is never below the true size. 100,000,000 bytes become
  // 97,657 and show as 97657K; seven digits and the unit still make eight characters.
  for (char unit : {'K', 'M', 'G', 'T'}) {
    amount = (amount + 1023) / 1024;
    if (amount <= FitsWithUnit) return std::to_string(amount) + unit;
  }
  return std::to_string(amount) + 'P';
}

std::string Detailed_Entry_Line(const FileEntry& entry) {
  // The parts are 12 for the name, 8 for the size, 4 blanks, 21 for date and time, 2 blanks and 4
  // flags: the 51 of DetailedLineWidth. Changing one shifts the columns after it.
  std::string line = console::Fit_File_Name(entry.FullName, ShortNameWidth);
  line += console::Fit_Right(entry.Is_Directory() ? "<DIR>" : Size_Text(entry.Size), 8, ' ');
  line += "    ";
  line += Date_Time_Text(entry.Time, "    ");
  line += "  ";
  // The DOS attribute bits: read-only, hidden, system and archive. A clear bit leaves a blank so
  // each letter keeps its column; 0x21 gives R, two blanks, A.
  line += entry.Attr & 0x01 ? 'R' : ' ';
  line += entry.Attr & 0x02 ? 'H' : ' ';
  line += entry.Attr & 0x04 ? 'S' : ' ';
  line += entry.Attr & 0x20 ? 'A' : ' ';
  return line;
}

void Draw_Bar_Details(const PickerView& view, const FileEntry& entry) {
  const FilePickerOptionsRecord& o = FilePickerOptions;
  const int inside = view.Right - view.Left - 1;
  // The whole row between the corners is redrawn first, or the end of a longer previous entry
  // would remain beside a shorter one.
  console::Put_Text(view.Left + 1, view.Bottom, Make_Attr(o.FrameFg, o.FrameBg),
                    std::string(static_cast<std::size_t>(std::max(0, inside)),
                                static_cast<char>(console::Frame_Chars(Plain_Style(o.FrameStyle)).Horizontal)));
  // A blank and a frame character on each side.
  if (inside < 6) return;
  // With 70 columns inside, the details get 66 and the two blanks make 68, leaving one frame
  // character at each end. The check above also keeps inside - 4 from going negative before the
  // cast.
  const std::string text = " " + Entry_Details(entry, static_cast<std::size_t>(inside - 4)) + " ";
  Put(view.Left + 2, view.Bottom, o.HotFg, o.FrameBg, text);
}

void Set_Last_Shown(PickerView& view) {
  // From FirstShown 41 with 40 to a page, a list of 57 ends at 57, not 80. An empty list gives 0,
  // below FirstShown, so no entry is drawn.
  view.LastShown = std::min(view.FirstShown + view.Page_Size() - 1, view.Count());
}

// FirstShown is not clamped, so E must be far enough into the list to fill the rows above its own:
// at least ListRows in one column, more than Cols * (ListRows - 1) in several.
void Align_Last_Page(PickerView& view, std::int32_t e) {
  view.LastShown = e;
  if (view.Cols == 1) {
    view.FirstShown = e - view.ListRows + 1;
  } else {
    // E's place in its row counts from the row's first entry, so that an E ending a row
    // lands on the last row too.
    view.FirstShown = e - view.Cols * (view.ListRows - 1) - (e - 1) % view.Cols;
  }
}

void Draw_Entry(const PickerView& view, std::int32_t index, bool highlighted) {
  // Comes before the lookup, so an index outside the page, as with an empty list, never reaches
  // Entry.
  if (index < view.FirstShown || index > view.LastShown) return;
  const FilePickerOptionsRecord& o = FilePickerOptions;
  const FileEntry& entry = view.Entry(index);
  // Entries run across, then down: index 28 on a page from 21 with 5 columns has offset 7, the
  // third column of the second row. With one column the offset is simply the row.
  const std::int32_t offset = index - view.FirstShown;
  const int col = view.Left + 1 + static_cast<int>(offset % view.Cols) * ShortColumnWidth;
  const int row = view.ListTop + 1 + static_cast<int>(offset / view.Cols);

  std::string text(1, ' ');
  text += view.Long ? Detailed_Entry_Line(entry) : Short_Entry_Line(entry);
  text += ' ';
  if (highlighted) {
    Put(col, row, o.BarFg, o.BarBg, text);
    Draw_Bar_Details(view, entry);
  } else {
    Put(col, row, entry.Is_Directory() ? o.DirFg : o.ListFg, o.ListBg, text);
  }
}

void Draw_Page(const PickerView& view) {
  const FilePickerOptionsRecord& o = FilePickerOptions;
  // A last page may end inside its last row; what an earlier page left there goes.
  if (view.Cols > 1 && view.LastShown == view.Count())
    Clear(view.Left + 1, view.Bottom - 1, view.Right - 1, view.Bottom - 1, o.ListFg, o.ListBg);
  // Current is left out and painted last with the bar, so it is drawn once and its details reach
  // the bottom row.
  for (std::int32_t index = view.FirstShown; index <= view.LastShown; ++index) {
    if (index != view.Current) Draw_Entry(view, index, false);
  }
  Draw_Entry(view, view.Current, true);
}

void Move_Bar(PickerView& view, std::int32_t to) {
  // The old entry is repainted while Current still names it; changing Current first would leave
  // two bars on the page.
  Draw_Entry(view, view.Current, false);
  view.Current = to;
  Draw_Entry(view, view.Current, true);
}

void Clear_List_Area(const PickerView& view) {
  const FilePickerOptionsRecord& o = FilePickerOptions;
  Clear(view.Left + 1, view.ListTop + 1, view.Right - 1, view.Bottom - 1, o.ListFg, o.ListBg);
}

void Show_List_Message(const PickerView& view, std::string_view text, bool blinking) {
  const FilePickerOptionsRecord& o = FilePickerOptions;
  // Adding 128 sets bit 7, the blink bit of a text-mode attribute: white 15 becomes 143.
  const auto fore = static_cast<std::uint8_t>(blinking ? o.ListFg + 128 : o.ListFg);
  Put(view.Left + 2, view.ListTop + 1, fore, o.ListBg, text);
}

}  // namespace ui
