/*
 * Compares the exact bytes that the writer produces for a text page with strings spelled out by
 * hand, using readable tokens in place of real terminal codes. A writer is given its strings and a
 * size, sometimes a placement, and then draws pages or a message. It remembers the cells, colours
 * and cursor the terminal already has, so what a draw sends depends on the draws before it, and
 * the order of calls within a test matters. Page columns and rows count from 1, while the move
 * tokens count from 0, row first.
 */
#include "platform/terminal_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace platform {
namespace {

// Every terminal string written as a readable token.
TerminalStrings Fake_Strings(bool colors, bool sixteen) {
  TerminalStrings s;
  s.MoveTo = [](int row, int column) { return "<" + std::to_string(row) + "," + std::to_string(column) + ">"; };
  s.Reset = "<0>";
  s.Bold = "<b>";
  s.Blink = "<k>";
  s.Reverse = "<r>";
  s.Underline = "<u>";
  // Without colours these strings stay as constructed; the monochrome test expects Has_Colors to
  // be false for such a set.
  if (colors) {
    // An attribute holds the foreground in its low four bits, the background in the next three and
    // blink in the top bit: 0x97 is foreground 7, background 1, blinking.
    for (int c = 0; c < 16; ++c) s.Foreground[c] = "<f" + std::to_string(c) + ">";
    for (int c = 0; c < 8; ++c) s.Background[c] = "<g" + std::to_string(c) + ">";
  }
  // The bright foregrounds are filled in even when this is false, so a writer that used them on an
  // eight-colour terminal would show up as "<f15>" in the output.
  s.SixteenColors = sixteen;
  s.HideCursor = "<h>";
  s.ShowCursor = "<s>";
  s.BlockCursor = "<B>";
  s.NormalCursor = "<N>";
  return s;
}

TextPage Blank_Page() {
  TextPage page;
  page.Fill({' ', 0x07});
  // The bit 0x20 hides the cursor, which keeps cursor tokens out of the expected strings of tests
  // that are about cells.
  page.CursorStart = 0x20;
  return page;
}

// Draws the page once so that the terminal holds it, and returns the writer.
TerminalWriter Writer_Showing(const TextPage& page, bool colors = true, bool sixteen = true) {
  TerminalWriter writer(Fake_Strings(colors, sixteen));
  writer.Set_Size(80, 25);
  // This output is dropped; what matters is the writer's record of the page, against which the
  // next draw is compared.
  std::string out;
  writer.Draw_Page(page, out);
  return writer;
}

TEST(TerminalWriter, FirstPageIsSentWholeThenOnlyChangedCells) {
  TextPage page = Blank_Page();
  TerminalWriter writer(Fake_Strings(true, true));
  writer.Set_Size(80, 25);
  std::string first;
  writer.Draw_Page(page, first);
  EXPECT_EQ(first.rfind("<0,0><0><f7><g0>", 0), 0u) << first.substr(0, 40);
  // None of the tokens contains a blank, so the count is that of the cells sent: 80 x 25 = 2000.
  EXPECT_EQ(std::count(first.begin(), first.end(), ' '), 2000);

  std::string unchanged;
  writer.Draw_Page(page, unchanged);
  EXPECT_EQ(unchanged, "");

  // The first two cells adjoin, so one move and one pair of colours serve both. The third needs a
  // move but no colours, as 0x1E is still set. Characters 201 and 205 are code page 437 box lines
  // and go out as Unicode.
  page.At(10, 5) = {201, 0x1E};
  page.At(11, 5) = {205, 0x1E};
  page.At(70, 25) = {'x', 0x1E};
  std::string changed;
  writer.Draw_Page(page, changed);
  EXPECT_EQ(changed, "<4,9><f14><g1>\u2554\u2550<24,69>x");
}

TEST(TerminalWriter, ShortUnchangedGapInTheSameColourIsSentInsteadOfAMove) {
  TextPage page = Blank_Page();
  for (int column = 1; column <= 20; ++column) page.At(column, 3) = {'a', 0x1E};
  // This odd cell plays no part in the first draw below; it is the gap between columns 2 and 4 in
  // the second.
  page.At(3, 3).Attr = 0x1F;
  TerminalWriter writer = Writer_Showing(page);

  page.At(5, 3).Char = 'X';
  page.At(8, 3).Char = 'Y';   // two unchanged cells between: cheaper than "<2,7>"
  page.At(15, 3).Char = 'Z';  // six between: moved over
  std::string out;
  writer.Draw_Page(page, out);
  EXPECT_EQ(out, "<2,4><f14><g1>XaaY<2,14>Z");

  // The gap must be in the colour already set.
  page.At(2, 3).Char = 'W';
  page.At(4, 3).Char = 'V';
  out.clear();
  writer.Draw_Page(page, out);
  // Column 3 is 0x1F while 0x1E is set, so filling the gap would take colour changes, and a move
  // is sent instead. W and V need no colour tokens because the last draw left 0x1E in force.
  EXPECT_EQ(out, "<2,1>W<2,3>V");
}

// Each step's tokens are the difference from the cell before it. A reset that ends bold or blink
// also drops the colours, which is why both are sent again. With eight colours a bright foreground
// becomes bold plus the colour less 8, so the 14 of 0x4E is "<b><f6>".
TEST(TerminalWriter, ColourParametersFollowTheAttribute) {
  struct Step {
    std::uint8_t Attr;
    const char* Sixteen;
    const char* Eight;
  };
  // From light grey on black, cell by cell along one row.
  const Step steps[] = {
      {0x1F, "<f15><g1>", "<b><g1>"},       // bright white on blue: bold when there are 8
      {0x17, "<f7>", "<0><f7><g1>"},          // back to normal intensity needs a reset on 8
      {0x97, "<k>", "<k>"},                   // blink bit
      {0x17, "<0><f7><g1>", "<0><f7><g1>"},  // blink off: reset, colours sent again
      {0x4E, "<f14><g4>", "<b><f6><g4>"},
  };
  TextPage page = Blank_Page();
  // Both writers must have drawn the blank page before the loop changes it; otherwise they would
  // send the whole page and not just the five cells.
  TerminalWriter sixteen = Writer_Showing(page, true, true);
  TerminalWriter eight = Writer_Showing(page, true, false);
  std::string expect16, expect8;
  for (int i = 0; i < static_cast<int>(std::size(steps)); ++i) {
    page.At(1 + i, 1) = {'A', steps[i].Attr};
    expect16 += std::string(steps[i].Sixteen) + "A";
    expect8 += std::string(steps[i].Eight) + "A";
  }
  std::string out16, out8;
  sixteen.Draw_Page(page, out16);
  eight.Draw_Page(page, out8);
  // One move is enough, since the cells follow each other and the terminal's cursor advances by
  // itself.
  EXPECT_EQ(out16, "<0,0>" + expect16);
  EXPECT_EQ(out8, "<0,0>" + expect8);
}

TEST(TerminalWriter, MonochromeUsesStylesAndHidesBlackOnBlack) {
  TextPage page = Blank_Page();
  TerminalWriter writer = Writer_Showing(page, false);
  EXPECT_FALSE(writer.Has_Colors());
  page.At(1, 1) = {'R', 0x70};
  page.At(2, 1) = {'U', 0x01};
  page.At(3, 1) = {'H', 0x00};
  page.At(4, 1) = {'B', 0x0F};
  std::string out;
  writer.Draw_Page(page, out);
  // Reverse stands for 0x70, underline for foreground 1 and bold for a bright foreground. The 'H'
  // in 0x00 goes out as a blank, so hidden text stays hidden without colours. Leaving a style
  // takes a reset, but the first cell needs none because plain is already in force.
  EXPECT_EQ(out, "<0,0><r>R<0><u>U<0> <b>B");
}

TEST(TerminalWriter, CursorPlaceAndShape) {
  TextPage page = Blank_Page();
  TerminalWriter writer = Writer_Showing(page);
  page.CursorColumn = 5;
  page.CursorRow = 3;
  page.CursorStart = 6;
  page.CursorEnd = 7;
  std::string normal, block, hidden, off;
  writer.Draw_Page(page, normal);
  EXPECT_EQ(normal, "<2,4><s><N>");
  // Start 0 with end 7 is a full block. The place is unchanged and the cursor already shown, so
  // the shape alone is sent.
  page.CursorStart = 0;
  writer.Draw_Page(page, block);
  EXPECT_EQ(block, "<B>");
  page.CursorStart = 0x26;
  writer.Draw_Page(page, hidden);
  EXPECT_EQ(hidden, "<h>");
  // Start and end both 0 count as hidden too, and as the cursor is hidden already nothing is sent.
  page.CursorStart = 0;
  page.CursorEnd = 0;
  writer.Draw_Page(page, off);
  EXPECT_EQ(off, "");
}

TEST(TerminalWriter, LargerTerminalHasItsMarginBlankedInPlainColours) {
  TextPage page = Blank_Page();
  page.Fill({'.', 0x1E});
  TerminalWriter writer(Fake_Strings(true, true));
  // No placement is set, so the page stays at the top left, leaving two columns at the right and
  // one row at the bottom.
  writer.Set_Size(82, 26);
  std::string out;
  writer.Draw_Page(page, out);
  EXPECT_EQ(out.rfind("<0,0><0><f14><g1>" + std::string(80, '.') + "<1,0>", 0), 0u);
  EXPECT_NE(out.find("<0,80><f7><g0>  <1,80>  "), std::string::npos);
  EXPECT_NE(out.find("<25,0>" + std::string(82, ' ')), std::string::npos);
}

// Centring halves the spare space and rounds down: 132x43 gives (132 - 80) / 2 = 26 and (43 - 25)
// / 2 = 9, while 81x26 gives 0 and 0. A spare row of 0 means none may be left out, so LeftOut
// stays 0 even at 24 rows.
TEST(PagePlacement, SmallerByARowLeavesTheSpareRowOutAndLargerCentres) {
  struct Case {
    int SpareRow;
    bool Centred;
    int Columns, Rows;
    int Left, Top, LeftOut;
  } cases[] = {
      {23, true, 80, 25, 0, 0, 0},   {23, true, 80, 24, 0, 0, 23},  {23, true, 132, 43, 26, 9, 0},
      {23, true, 100, 24, 10, 0, 23}, {23, true, 81, 26, 0, 0, 0},  {0, false, 132, 43, 0, 0, 0},
      {0, true, 80, 24, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const PagePlacement p = Place_Page(25, c.SpareRow, c.Centred, c.Columns, c.Rows);
    EXPECT_EQ(std::make_tuple(p.Left, p.Top, p.LeftOut), std::make_tuple(c.Left, c.Top, c.LeftOut))
        << c.Columns << "x" << c.Rows << " spare " << c.SpareRow;
  }
  const PagePlacement shortByOne = Place_Page(25, 23, true, 80, 24);
  EXPECT_EQ(shortByOne.Terminal_Row(22), 22);
  // Rows count from 1 here, so 0 can mean that the row is not shown. Rows after it move up by one,
  // and Page_Row undoes this: terminal row 23 shows page row 24.
  EXPECT_EQ(shortByOne.Terminal_Row(23), 0);
  EXPECT_EQ(shortByOne.Terminal_Row(25), 24);
  EXPECT_EQ(shortByOne.Page_Row(22), 22);
  EXPECT_EQ(shortByOne.Page_Row(23), 24);
  EXPECT_EQ(shortByOne.Page_Row(24), 25);
}

// A writer placing pages as the Manager has them placed: row 23 spare, centred.
TerminalWriter Manager_Writer(int columns, int rows) {
  TerminalWriter writer(Fake_Strings(true, true));
  writer.Set_Size(columns, rows);
  // The placement is worked out from the same size as given to Set_Size; the two belong together.
  writer.Set_Placement(Place_Page(25, 23, true, columns, rows));
  return writer;
}

TEST(TerminalWriter, PageOnATerminalARowShortGoesWithoutTheRowLeftOut) {
  TextPage page = Blank_Page();
  // Each row gets its own letter, so the missing one can be told: row 22 is 'V', 23 is 'W', 24 is
  // 'X' and 25 is 'Y'.
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) page.At(column, row) = {static_cast<std::uint8_t>('A' + row - 1), 0x07};
  page.CursorColumn = 3;
  page.CursorRow = 25;
  page.CursorStart = 6;
  TerminalWriter writer = Manager_Writer(80, 24);
  std::string out;
  writer.Draw_Page(page, out);
  EXPECT_NE(out.find("<21,0>" + std::string(80, 'V') + "<22,0>" + std::string(80, 'X') + "<23,0>" +
                     std::string(80, 'Y')),
            std::string::npos);
  EXPECT_EQ(out.find('W'), std::string::npos);
  // The hint line's cursor is on the terminal's last row.
  EXPECT_EQ(out.substr(out.size() - 12), "<23,2><s><N>");
}

TEST(TerminalWriter, PageOnALargerTerminalStandsInItsMiddle) {
  TextPage page = Blank_Page();
  page.Fill({'.', 0x1E});
  page.CursorStart = 0x20;
  TerminalWriter writer = Manager_Writer(132, 43);
  std::string out;
  writer.Draw_Page(page, out);
  EXPECT_EQ(out.rfind("<9,26><0><f14><g1>" + std::string(80, '.') + "<10,26>", 0), 0u) << out.substr(0, 40);
  // Around it, plain blanks: whole rows above and below, the sides beside it.
  EXPECT_NE(out.find("<0,0><f7><g0>" + std::string(132, ' ') + "<1,0>"), std::string::npos);
  // The right margin begins at 26 + 80 = 106, and the rows below the page at 9 + 25 = 34.
  EXPECT_NE(out.find("<9,0>" + std::string(26, ' ') + "<9,106>" + std::string(26, ' ')), std::string::npos);
  EXPECT_NE(out.find("<34,0>" + std::string(132, ' ')), std::string::npos);

  page.At(1, 1).Char = 'x';
  page.At(80, 25).Char = 'y';
  std::string changed;
  writer.Draw_Page(page, changed);
  // Later draws are shifted as well: page cell (80, 25) lands on row 24 + 9 = 33, column 79 + 26 =
  // 105. The colours are sent again because the margin left the plain ones set.
  EXPECT_EQ(changed, "<9,26><f14><g1>x<33,105>y");
}

TEST(TerminalWriter, MessageIsCentredAndThePageIsSentWholeAfterIt) {
  const std::string message = "GIVRO Manager needs a terminal of at least 80x25";
  TextPage page = Blank_Page();
  TerminalWriter writer = Writer_Showing(page);
  // The message has 48 characters, so on 70 columns 22 are left over, 11 on each side.
  writer.Set_Size(70, 20);
  std::string out;
  writer.Draw_Message(message, out);
  // Row 10 of 20, starting at column 12 of 70.
  const std::string row10 = "<9,0>" + std::string(11, ' ') + message + std::string(11, ' ') + "<10,0>";
  EXPECT_NE(out.find(row10), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 3), "<h>");

  writer.Set_Size(80, 25);
  std::string again;
  writer.Draw_Page(page, again);
  // The message overwrote the screen, so the writer must not rely on the page it drew before, even
  // though that page is unchanged.
  EXPECT_EQ(std::count(again.begin(), again.end(), ' '), 2000);
}

// At 20 columns the first line breaks after "of", as adding "at" would make 22 characters. That
// gives three lines on five rows, starting at row (5 - 3) / 2 = 1, each centred by itself: 14
// characters get 3 blanks before them, 6 get 7.
TEST(TerminalWriter, MessageLinesStayLinesAndEachBreaksAtBlanksOnANarrowTerminal) {
  TerminalWriter writer(Fake_Strings(true, true));
  writer.Set_Size(20, 5);
  std::string out;
  writer.Draw_Message("needs a terminal of at least 80x24\nor Esc", out);
  EXPECT_NE(out.find("<1,0>needs a terminal of <2,0>"), std::string::npos) << out;
  EXPECT_NE(out.find("<2,0>" + std::string(3, ' ') + "at least 80x24"), std::string::npos) << out;
  EXPECT_NE(out.find("<3,0>" + std::string(7, ' ') + "or Esc"), std::string::npos) << out;
}

}  // namespace
}  // namespace platform
