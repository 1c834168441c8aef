// Turns a text page into the bytes that make a terminal show it, sending only the cells
// and the colour parameters that changed since the last page. Pure: the terminal's own
// strings come in from its description and the bytes go out to the caller.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_page.h"

namespace platform {

// What the writer sends, taken from the terminal's description; empty when it has none.
struct TerminalStrings {
  // Moves the cursor to a 0-based row and column.
  std::function<std::string(int row, int column)> MoveTo;
  std::string Reset;  // every attribute off
  std::string Bold, Blink, Reverse, Underline;
  // By PC colour; empty when the terminal has no colours.
  std::array<std::string, 16> Foreground;
  std::array<std::string, 8> Background;
  // True when the terminal has 16 colours; with 8, bright foregrounds are bold.
  bool SixteenColors = false;
  std::string HideCursor, ShowCursor;
  std::string BlockCursor, NormalCursor;
  // The terminal scrolls when its bottom-right cell is written, so that cell is left alone.
  bool AvoidLastCell = false;
};

// Where the page stands on the terminal: Left columns and Top rows in from its top-left
// corner, and, on a terminal one row short of the page, without page row LeftOut (0: every
// row is shown).
struct PagePlacement {
  int Left = 0;
  int Top = 0;
  int LeftOut = 0;

  // The terminal row (1-based) showing page row Row; 0 for the row left out.
  int Terminal_Row(int row) const;
  // The page row that terminal row TerminalRow shows; outside the page it is below 1 or
  // past the last row.
  int Page_Row(int terminalRow) const;
};

// The page of PageRows rows on a terminal of Columns x Rows. A terminal one row short leaves
// out SpareRow (0: none may go); a larger one has the page in its middle when Centred,
// otherwise at its top-left corner.
PagePlacement Place_Page(int pageRows, int spareRow, bool centred, int columns, int rows);

// Text to show centred on a screen Columns wide: its lines, each broken at blanks where it
// is wider than the screen.
std::vector<std::string_view> Message_Lines(std::string_view text, int columns);

class TerminalWriter {
 public:
  explicit TerminalWriter(TerminalStrings strings) : Strings_(std::move(strings)) {}

  bool Has_Colors() const { return !Strings_.Foreground[7].empty(); }

  // The terminal's size; what it shows is unknown afterwards.
  void Set_Size(int columns, int rows);
  // Where pages go from now on; the next one is sent whole.
  void Set_Placement(PagePlacement placement);
  const PagePlacement& Placement() const { return Placement_; }
  // What the terminal shows is unknown (it was cleared, or something else drew on it):
  // the next page is sent whole.
  void Forget();

  // Appends what turns the terminal's screen into the page: the changed cells, the
  // cursor's place and shape. The terminal must be at least as large as the page.
  void Draw_Page(const TextPage& page, std::string& out);
  // Clears the terminal and shows the text centred: its lines, each broken at blanks where
  // it is wider than the terminal.
  void Draw_Message(std::string_view text, std::string& out);

 private:
  enum Style : std::uint8_t { Bolded = 1, Blinking = 2, Underlined = 4, Reversed = 8, Invisible = 16 };
  enum class Look : std::uint8_t { Unknown, Hidden, Normal, Block };

  std::uint8_t Style_Of(std::uint8_t attr) const;
  void Set_Attr(std::uint8_t attr, std::string& out);
  void Move(int column, int row, std::string& out);
  void Bridge_Gap(int column, int row, int pageRow, std::string& out);
  void Put(std::uint8_t ch, std::uint8_t attr, int column, int row, std::string& out);
  void Blank_Margins(int pageRows, std::string& out);
  void Set_Look(Look look, std::string& out);

  TerminalStrings Strings_;
  int Columns_ = 80;
  int Rows_ = 25;
  PagePlacement Placement_;
  std::vector<TextCell> Shown_;
  int ShownRows_ = 0;
  // The attribute, colours and style the terminal has now; -1 when unknown.
  int Attr_ = -1;
  int Fore_ = -1;
  int Back_ = -1;
  std::uint8_t Style_ = 0;
  // Where the terminal's cursor is, 1-based; -1 when unknown.
  int AtColumn_ = -1;
  int AtRow_ = -1;
  Look Look_ = Look::Unknown;
};

}  // namespace platform
