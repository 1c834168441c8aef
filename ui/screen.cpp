/*
 * Writes characters and colours straight into the cells of the shared text page. Apart from
 * Clear_Screen, cell access goes through Cell_At, which turns a position into a cell or rejects
 * it. Put_Char takes its colour from CurrentColor, which Put_Text restores and Open_Window leaves
 * changed. Reset_Screen_State sets the colours and the remembered cursor shape back without
 * touching the page.
 */
#include "ui/screen.h"

#include "console/video.h"
#include "platform/file_names.h"
#include "platform/program_path.h"
#include "platform/text_page.h"

namespace ui {

std::uint8_t HintFg = 7;
std::uint8_t HintBg = 0;

namespace {

std::uint8_t CurrentColor = 7;

// Until the first Hide_Cursor there is nothing remembered; the normal shape is the
// sensible thing to put back then.
constexpr std::uint8_t NormalCursorStart = 6;
constexpr std::uint8_t NormalCursorEnd = 7;
std::uint8_t SavedCursorStart = NormalCursorStart;
std::uint8_t SavedCursorEnd = NormalCursorEnd;

constexpr std::uint8_t HiddenCursorStart = 32;

constexpr std::uint8_t FrameHorizontal = 205;
constexpr std::uint8_t FrameVertical = 179;
constexpr std::uint8_t CornerTopLeft = 213;
constexpr std::uint8_t CornerTopRight = 184;
constexpr std::uint8_t CornerBottomLeft = 212;
constexpr std::uint8_t CornerBottomRight = 190;

std::uint8_t Attr_Of(std::uint8_t fg, std::uint8_t bg) { return static_cast<std::uint8_t>(bg * 16 + fg); }

// The cell at (x, y) counted as video memory counts it, so a write past column 80 goes on
// in the next row; nullptr outside the page, where a write is dropped.
platform::TextCell* Cell_At(int x, int y) {
  platform::TextPage& page = console::Screen_Page();
  // Column 81 of row 3 gives 240, the first cell of row 4, and column 0 of row 2 gives 79, the
  // last of row 1. Column 0 of row 1 gives -1 and is dropped.
  const long offset = static_cast<long>(y - 1) * platform::PageColumns + (x - 1);
  if (offset < 0 || offset >= static_cast<long>(page.Rows()) * platform::PageColumns) return nullptr;
  return page.Cells() + offset;
}

}  // namespace

void Set_Colors(std::uint8_t fg, std::uint8_t bg) { CurrentColor = Attr_Of(fg, bg); }

std::uint8_t Current_Color() { return CurrentColor; }

void Put_Char(std::uint8_t ch, int x, int y) {
  if (platform::TextCell* cell = Cell_At(x, y)) *cell = {ch, CurrentColor};
}

std::uint8_t Get_Attr(int x, int y) {
  const platform::TextCell* cell = Cell_At(x, y);
  return cell != nullptr ? cell->Attr : 0;
}

void Put_Attr(int x, int y, std::uint8_t attr) {
  if (platform::TextCell* cell = Cell_At(x, y)) cell->Attr = attr;
}

void Put_Text(std::string_view s, std::uint8_t fg, std::uint8_t bg, int x, int y) {
  const std::uint8_t saved = CurrentColor;
  Set_Colors(fg, bg);
  for (std::size_t i = 0; i < s.size(); ++i) Put_Char(static_cast<std::uint8_t>(s[i]), x + static_cast<int>(i), y);
  CurrentColor = saved;
}

void Clear_Screen() { console::Screen_Page().Fill({' ', CurrentColor}); }

std::uint8_t Shadow_Of(int x, int y) {
  // Foreground 14 becomes 6 and 7 becomes 8; the old background is lost because only a foreground
  // value is returned.
  const std::uint8_t fg = Get_Attr(x, y) % 16;
  return fg > 8 ? static_cast<std::uint8_t>(fg - 8) : 8;
}

void Open_Window(int x1, int y1, int x2, int y2, std::uint8_t frameFg, std::uint8_t frameBg,
                 std::uint8_t fillFg, std::uint8_t fillBg, std::string_view title, std::uint8_t titleFg,
                 std::uint8_t titleBg) {
  // The current colour ends up as the frame colours, so a caller must set its own before the next
  // Put_Char.
  Set_Colors(fillFg, fillBg);
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) Put_Char(' ', x, y);

  Set_Colors(frameFg, frameBg);
  for (int x = x1; x <= x2 - 1; ++x) {
    Put_Char(FrameHorizontal, x, y1);
    Put_Char(FrameHorizontal, x, y2);
  }
  for (int y = y1; y <= y2 - 1; ++y) {
    Put_Char(FrameVertical, x1, y);
    Put_Char(FrameVertical, x2, y);
  }
  // The corners come after the edge loops, which also write to three of the four corner cells.
  Put_Char(CornerBottomRight, x2, y2);
  Put_Char(CornerTopRight, x2, y1);
  Put_Char(CornerBottomLeft, x1, y2);
  Put_Char(CornerTopLeft, x1, y1);

  // Only attributes change, so the characters under the shadow stay. The two loops must not share
  // a cell: shading twice would turn 14 into 6 and then into 8.
  for (int x = x1 + 1; x <= x2; ++x) Put_Attr(x, y2 + 1, Shadow_Of(x, y2 + 1));
  for (int y = y1 + 1; y <= y2 + 1; ++y) Put_Attr(x2 + 1, y, Shadow_Of(x2 + 1, y));

  if (title.empty()) return;
  const int length = static_cast<int>(title.size());
  int start = 0;
  // length counts the marker, and shown is one longer. For x1 = 10 and x2 = 30, "#Menu" starts at
  // 18, while "@Menu" runs from 23 to 28 and leaves one frame cell before the corner.
  switch (title.front()) {
    case '!': start = x1 + 2; break;
    case '@': start = x2 - length - 2; break;
    case '#': start = x1 + (x2 - x1) / 2 - length / 2; break;
    default: return;
  }
  std::string shown = " ";
  shown += title.substr(1);
  shown += ' ';
  Put_Text(shown, titleFg, titleBg, start, y1);
}

// The padding wipes a longer earlier hint. Text above 79 characters is not cut but runs on past
// row 25, where a 25-row page drops it.
void Show_Hint(std::string_view text) { Put_Text(Pad_Right(text, HintWidth), HintFg, HintBg, HintColumn, HintRow); }

void Clear_Hint() { Put_Text(std::string(HintWidth, ' '), 7, 0, HintColumn, HintRow); }

void Hide_Cursor() {
  platform::TextPage& page = console::Screen_Page();
  // Calls must not nest: a second one would remember the hidden shape, and Show_Cursor would then
  // put that back.
  SavedCursorStart = page.CursorStart;
  SavedCursorEnd = page.CursorEnd;
  page.CursorStart = HiddenCursorStart;
  page.CursorEnd = 0;
}

void Show_Cursor() {
  platform::TextPage& page = console::Screen_Page();
  page.CursorStart = SavedCursorStart;
  page.CursorEnd = SavedCursorEnd;
}

std::string Pad_Right(std::string_view s, std::size_t width) {
  std::string padded(s);
  if (padded.size() < width) padded.append(width - padded.size(), ' ');
  return padded;
}

std::string Num_Str(long n) { return std::to_string(n); }

std::string Add_Backslash(std::string_view path) {
  std::string result(path);
  // An empty path becomes the separator alone.
  if (result.empty() || !platform::Is_Separator(result.back())) result += platform::Path_Separator();
  return result;
}

std::string Program_Dir() {
  // Start-up normally records the program path; without it the kernel's answer serves.
  if (platform::Program_Path().empty()) platform::Init_Program_Path(nullptr);
  return Add_Backslash(platform::Absolute_Path(platform::Program_Dir()));
}

void Reset_Screen_State() {
  CurrentColor = 7;
  SavedCursorStart = NormalCursorStart;
  SavedCursorEnd = NormalCursorEnd;
  HintFg = 7;
  HintBg = 0;
}

}  // namespace ui
