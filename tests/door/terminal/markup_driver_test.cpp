/*
 * Runs MarkupDriver over an in-memory page and checks both sides of its work: the cells, colours
 * and cursor of the local page, and the bytes handed to the sender. Caller collects those bytes
 * for tests that pin exact encodings, while ModelledCaller also plays them into a CallerModel, so
 * that the caller's screen can be compared with the local one. The driver sends only what differs
 * from the state it believes the caller is in, so tests first set a cursor or colour, drop those
 * bytes with Take, and then act. Rows and columns count from 1 on a page of 80 by 25.
 */
#include "door/terminal/markup_driver.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "door/terminal/caller_sequences.h"
#include "door/terminal/markup.h"
#include "tests/door/terminal/caller_model.h"
#include "tests/door/terminal/door_session.h"
#include "tests/door/terminal/printable.h"

namespace door {
namespace {

using doorkit::CallerTerminal;
using door_test::Printable;

const std::string Esc = "\x1b";

// A driver over an in-memory page that keeps what the caller was sent.
struct Caller {
  // The driver gets a reference to Page and a lambda that appends to Sent through this. Page and
  // Sent therefore have to be declared before Driver, and a Caller must stay where it was built,
  // as a copy's driver would still write to the first one.
  explicit Caller(CallerTerminal terminal)
      : Driver(Page, terminal, [this](std::string_view bytes) { Sent += bytes; }) {}
  // Empties Sent as it returns it, so the next call gives only what was sent in between. Tests
  // also call it just to throw away the bytes of their set-up.
  std::string Take() { return std::exchange(Sent, {}); }
  // The page's row from the column, cut after the last character that is not a space.
  std::string Text(int row, int column = 1) const {
    std::string text = Page.Row_Text(row).substr(column - 1);
    // On a blank row nothing is found, and npos + 1 wraps to 0, which gives an empty string.
    // Spaces written at the end of a row are lost here, so a test cannot see them in the result.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // A blank row gives 0, which is no column of the page, so a text that was never drawn cannot
  // match an expected position.
  int FirstColumn(int row) const { return static_cast<int>(Page.Row_Text(row).find_first_not_of(' ')) + 1; }

  platform::TextPage Page;
  std::string Sent;
  MarkupDriver Driver;
};

std::string Bytes(std::initializer_list<int> bytes) {
  std::string text;
  for (const int b : bytes) text += static_cast<char>(b);
  return text;
}

// The expected columns follow 41 minus half the visible length, the half rounded down; codes take
// no room. PRESS ANY KEY has 13 characters, so it starts at 41 - 6 = 35, and the key help line has
// 70, so it starts at 41 - 35 = 6. At 79 characters that gives 2 and at 80 it gives 1, where
// longer texts stay as well.
TEST(MarkupCentringTest, DoorLinesStartWhereTheirVisibleLengthPutsThem) {
  struct Case {
    std::string Text;
    bool Line;
    int Column;
  };
  const std::vector<Case> cases = {
      {"`c:`a7:Files for you: `a15:5", true, 33},
      {"`c:`a11:FILE INFORMATION", true, 33},
      {"`c:`a7:Total size: `a15:1000000 `a7:bytes.", true, 28},
      {"`c:`a7:Est. Download time: `a15:9`a7: minutes.", true, 26},
      {"`c:`a14:PRESS ANY KEY", true, 35},
      {"`c:`a7:[`a15:Arrow Keys`a7:] Move  [`a15:SPACE`a7:] Tag or Untag  [`a15:ESC`a7:] Accept  "
       "`a15:TAGGED `a15:untagged",
       false, 6},
      {"`c:`a7:YOU ARE LEECHING `a15:5`a7: FILES! (2 sec wait)", false, 22},
      {"`c:`a12:CANNOT WRITE FILELIST, NO DOWNLOAD POSSIBLE!", false, 19},
      {"`C:abcd", false, 39},
      // Not at the very start of the chunk: written where the cursor is.
      {"`a7:`c:Files", false, 10},
      {"-`c:Files", false, 10},
      // Longer than the row: from column 1.
      {"`c:" + std::string(81, 'x'), false, 1},
      {"`c:" + std::string(80, 'x'), false, 1},
      {"`c:" + std::string(79, 'x'), false, 2},
      // Only the text before the first line end counts.
      {"`c:abcd\r\n" + std::string(60, 'y'), false, 39},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(Printable(test.Text));
    Caller caller(CallerTerminal::Ansi);
    // Column 10 is not the centred start of any text in the table, so a text found there was
    // written at the cursor and not centred.
    caller.Driver.GoTo(10, 14);
    if (test.Line) {
      caller.Driver.WriteLine(test.Text);
    } else {
      caller.Driver.Write(test.Text);
    }
    EXPECT_EQ(caller.FirstColumn(14), test.Column);
    // CentringColumn answers 0 for a text that is not to be centred. The table marks those with
    // 10, the column the cursor was put in.
    EXPECT_EQ(CentringColumn(test.Text), test.Column == 10 ? 0 : test.Column);
  }
}

// The line has 16 visible characters, so it starts at 41 - 8 = 33, which is 32 columns right of
// the cursor. The page is already in colour 7, so the first colour code sends nothing, and going
// from 7 to 15 only adds intensity, which is the lone 1 before the digit in column 48.
TEST(MarkupCentringTest, CountLineShowsInItsColoursAtColumn33) {
  Caller caller(CallerTerminal::Ansi);
  caller.Driver.GoTo(1, 14);
  caller.Take();
  caller.Driver.WriteLine("`c:`a7:Files for you: `a15:" + std::to_string(5));
  EXPECT_EQ(caller.Text(14, 33), "Files for you: 5");
  EXPECT_EQ(caller.Page.At(33, 14).Attr, 7);
  EXPECT_EQ(caller.Page.At(48, 14).Attr, 15);
  EXPECT_EQ(caller.Page.CursorRow, 15);
  EXPECT_EQ(caller.Page.CursorColumn, 1);
  EXPECT_EQ(Printable(caller.Take()), Printable(Esc + "[32CFiles for you: " + Esc + "[1m5\r\n"));
}

// A code is held back until it ends or can no longer be one, and then its characters come out as
// text. Ten characters, counting the back-quote and the colon, are the longest that still work. A
// back-quote inside a failed code does not open a new one: in the h and l case the whole text is
// shown and the colour stays 14. The last case goes from 0x0E to 0x1E with the blue background,
// and then loses the intensity bit 0x08, which leaves 0x16.
TEST(MarkupTextTest, MalformedCodesComeOutAsWrittenAndCodesSpanWrites) {
  struct Case {
    std::vector<std::string> Writes;
    std::string Shown;
    std::uint8_t Attribute;
  };
  const std::vector<Case> cases = {
      {{"``"}, "`", 7},
      {{"a``b"}, "a`b", 7},
      {{"`q1:"}, "`q1:", 7},        // not a code letter
      {{"`5:"}, "`5:", 7},          // a digit where the letter goes
      {{"`a1b:"}, "`a1b:", 7},      // letter, digit, letter
      {{"`:x"}, "`:x", 7},
      {{"`a1", "5:W"}, "W", 15},    // split after the back-quote, letter and digit
      {{"x`", "a12:y"}, "xy", 12},  // split after the back-quote
      {{"`a0000015:"}, "", 15},     // ten characters: still a code
      {{"`a00000015:"}, "`a00000015:", 7},  // eleven: text as written
      {{"10:30 `a"}, "10:30", 7},  // the code may still end in the next write
      {{"10:30 `a", " x"}, "10:30 `a x", 7},
      {{"`a14:", "`h`l:", "!"}, "`h`l:!", 14},
      {{"`f14:Y`b1:B`l:L"}, "YBL", 0x16},
  };
  for (const auto& test : cases) {
    std::string all;
    for (const auto& w : test.Writes) all += w + "|";
    SCOPED_TRACE(Printable(all));
    Caller caller(CallerTerminal::Ansi);
    for (const auto& w : test.Writes) caller.Driver.Write(w);
    EXPECT_EQ(caller.Text(1), test.Shown);
    EXPECT_EQ(caller.Driver.Attribute(), test.Attribute);
  }
}

// A name that ends in a back-quote is the hard case, since it must not pair with the one that
// opens the next write. The second write checks that: its colour code has to work and only the
// exclamation mark may be added. A name that begins like the centring code must likewise stay in
// column 1.
TEST(MarkupTextTest, DataTextsShowTheirBackQuotes) {
  for (const std::string name : {"it`s.zip", "``", "`a15:", "a`", "`c:X"}) {
    SCOPED_TRACE(name);
    Caller caller(CallerTerminal::Avatar);
    caller.Driver.Write("`a14:" + MarkupLiteral(name));
    caller.Driver.Write("`a7:!");
    EXPECT_EQ(caller.Text(1), name + "!");
    EXPECT_EQ(caller.Page.At(1, 1).Attr, 14);
    EXPECT_EQ(caller.Driver.Attribute(), 7);
  }
  // Control bytes in a name would reach the caller's terminal as commands.
  Caller caller(CallerTerminal::Ansi);
  // Each control byte, 0x7F included, becomes a question mark, so the clear-screen sequence is
  // left as the plain characters [2J. Bytes from 0x80 up pass unchanged, as 0x80 shows here.
  caller.Driver.Write(MarkupLiteral("a\x1b[2J\x0c\x16\x01\x0e\x7f\x80z"));
  EXPECT_EQ(Printable(caller.Take()), Printable("a?[2J?????\x80z"));
  EXPECT_EQ(caller.Text(1), "a?[2J?????\x80z");
}

// ANSI has to reset to switch intensity or blink off, and the reset also takes the colours with
// it. From 0x1C to 0x14 only intensity goes, yet red and blue must both be named again after the
// 0. From 0x70 to 0x07 no such bit is dropped, so the two colours are enough. AVATAR sets the low
// seven bits in one command, which also ends blink, and adds 22 2 when blink is wanted.
TEST(MarkupAttributeTest, EncodersNameOnlyWhatChanged) {
  struct Case {
    std::uint8_t From, To;
    std::string Ansi, Avatar;
  };
  const std::vector<Case> cases = {
      {7, 15, "1", Bytes({22, 1, 15})},
      {7, 12, "1;31", Bytes({22, 1, 12})},
      {15, 7, "0", Bytes({22, 1, 7})},
      {7, 14, "1;33", Bytes({22, 1, 14})},
      {7, 31, "1;44", Bytes({22, 1, 31})},
      {15, 0x1E, "33;44", Bytes({22, 1, 0x1E})},
      {7, 0x87, "5", Bytes({22, 2})},                 // blink on only
      {0x87, 7, "0", Bytes({22, 1, 7})},              // blink off needs the reset
      {0x1F, 0x9F, "5", Bytes({22, 2})},
      {7, 0x9E, "1;5;33;44", Bytes({22, 1, 0x1E, 22, 2})},
      {0x9E, 0x0B, "0;1;36", Bytes({22, 1, 0x0B})},   // reset, then all that is not grey on black
      {0x1C, 0x14, "0;31;44", Bytes({22, 1, 0x14})},
      {0x70, 0x07, "37;40", Bytes({22, 1, 0x07})},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(std::to_string(test.From) + " to " + std::to_string(test.To));
    EXPECT_EQ(Printable(AnsiAttribute(test.From, test.To)), Printable(Esc + "[" + test.Ansi + "m"));
    EXPECT_EQ(Printable(AvatarAttribute(test.From, test.To)), Printable(test.Avatar));
  }
  // With no change there must be no bytes at all. An ANSI sequence without parameters would not be
  // harmless, as ESC [ m means a reset.
  EXPECT_EQ(AnsiAttribute(9, 9), "");
  EXPECT_EQ(AvatarAttribute(9, 9), "");
}

TEST(MarkupAttributeTest, FromWhiteTheA7CodeSendsPerTerminal) {
  struct Case {
    CallerTerminal Terminal;
    std::string Sent;
    std::uint8_t After;
  };
  // For the plain caller the code changes nothing, not even locally: the attribute stays at the 15
  // that SetForeground gave it before.
  const std::vector<Case> cases = {
      {CallerTerminal::Ansi, Esc + "[0m", 7},
      {CallerTerminal::Avatar, Bytes({22, 1, 7}), 7},
      {CallerTerminal::Plain, "", 15},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(static_cast<int>(test.Terminal));
    Caller caller(test.Terminal);
    caller.Driver.SetForeground(15);
    caller.Take();
    caller.Driver.Write("`a7:");
    EXPECT_EQ(Printable(caller.Take()), Printable(test.Sent));
    EXPECT_EQ(caller.Driver.Attribute(), test.After);
  }
}

// SetForeground replaces colour, intensity and blink together but keeps the background. The value
// 18 is colour 2 with blink, so 0x1E becomes 0x92, and the intensity just switched on is gone
// again.
TEST(MarkupAttributeTest, OperationsChangeTheirBitsAndSendOnlyChanges) {
  Caller caller(CallerTerminal::Ansi);
  caller.Driver.SetForeground(14);
  caller.Driver.SetBackground(1);
  EXPECT_EQ(Printable(caller.Take()), Printable(Esc + "[1;33m" + Esc + "[44m"));
  caller.Driver.SetForeground(14);
  caller.Driver.SetBackground(9);  // mod 8
  caller.Driver.SendAttribute();
  EXPECT_EQ(caller.Take(), "");
  EXPECT_EQ(caller.Driver.Attribute(), 0x1E);
  caller.Driver.LowIntensity();
  EXPECT_EQ(caller.Driver.Attribute(), 0x16);
  caller.Driver.HighIntensity();
  caller.Driver.SetForeground(16 + 2);  // 16 and up blinks
  EXPECT_EQ(caller.Driver.Attribute(), 0x92);
  caller.Driver.SetAttribute(0x4F);
  EXPECT_EQ(caller.Driver.LastSentAttribute(), 0x4F);
  caller.Take();

  // RestoreAttribute sends nothing and takes the value as both current and last sent. A later
  // change is then worked out from 0x21, which is right only if the caller's screen is in that
  // colour already.
  caller.Driver.RestoreAttribute(0x21);
  EXPECT_EQ(caller.Take(), "");
  EXPECT_EQ(caller.Driver.Attribute(), 0x21);
  EXPECT_EQ(caller.Driver.LastSentAttribute(), 0x21);

  // A plain caller is sent no attribute, but colours still show locally.
  Caller plain(CallerTerminal::Plain);
  // SetForeground reaches the local page for a plain caller but SetAttribute does not, so x is
  // drawn in 12 and not in 0x1F. The last sent attribute stays at the 7 it began with.
  plain.Driver.SetForeground(12);
  plain.Driver.SetAttribute(0x1F);
  plain.Driver.Write("x");
  EXPECT_EQ(plain.Take(), "x");
  EXPECT_EQ(plain.Page.At(1, 1).Attr, 12);
  EXPECT_EQ(plain.Driver.LastSentAttribute(), 7);
}

// ANSI chooses between a relative move and an absolute one in which a row or column of 1 can be
// left out. From 5,1 to 70,1 the relative [65C beats [;70H by one character. From 80,25 to 1,25
// both [25H and [79D take four, and the absolute one wins. AVATAR has two-byte commands for a step
// of one cell; the other moves take four bytes, with the row before the column.
TEST(MarkupCursorTest, ShortestCandidateWinsAndTheEarliestOfEqualOnes) {
  struct Case {
    int FromColumn, FromRow, ToColumn, ToRow;
    std::string Ansi;
    std::string Avatar;
  };
  const std::vector<Case> cases = {
      {10, 5, 11, 5, "[1C", Bytes({22, 6})},
      {10, 5, 9, 5, "[1D", Bytes({22, 5})},
      {10, 5, 10, 6, "[1B", Bytes({22, 4})},
      {10, 5, 10, 4, "[1A", Bytes({22, 3})},
      {10, 5, 1, 1, "[H", Bytes({22, 8, 1, 1})},
      {10, 5, 1, 12, "[12H", Bytes({22, 8, 12, 1})},
      {10, 5, 40, 1, "[;40H", Bytes({22, 8, 1, 40})},
      {10, 5, 20, 12, "[12;20H", Bytes({22, 8, 12, 20})},
      {10, 5, 70, 5, "[60C", Bytes({22, 8, 5, 70})},
      {1, 5, 1, 20, "[20H", Bytes({22, 8, 20, 1})},  // as short as [15B, and earlier
      {5, 1, 70, 1, "[65C", Bytes({22, 8, 1, 70})},
      {10, 20, 10, 1, "[19A", Bytes({22, 8, 1, 10})},
      {10, 20, 10, 2, "[18A", Bytes({22, 8, 2, 10})},
      {80, 25, 1, 25, "[25H", Bytes({22, 8, 25, 1})},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(std::to_string(test.FromColumn) + "," + std::to_string(test.FromRow) + " to " +
                 std::to_string(test.ToColumn) + "," + std::to_string(test.ToRow));
    EXPECT_EQ(Printable(AnsiMove(test.FromColumn, test.FromRow, test.ToColumn, test.ToRow)),
              Printable(Esc + test.Ansi));
    EXPECT_EQ(Printable(AvatarMove(test.FromColumn, test.FromRow, test.ToColumn, test.ToRow)),
              Printable(test.Avatar));
  }
}

// The first target, 90,30, is pulled in to 80,25, so going there by its true numbers afterwards is
// no move and sends nothing. Zero and negative values are pulled up to 1 in the same way.
TEST(MarkupCursorTest, GoToClampsAndSendsNothingInPlace) {
  Caller caller(CallerTerminal::Ansi);
  caller.Driver.GoTo(90, 30);
  EXPECT_EQ(Printable(caller.Take()), Printable(Esc + "[25;80H"));
  caller.Driver.GoTo(80, 25);
  EXPECT_EQ(caller.Take(), "");
  caller.Driver.GoTo(0, -3);
  EXPECT_EQ(Printable(caller.Take()), Printable(Esc + "[H"));
  EXPECT_EQ(caller.Page.CursorColumn, 1);
  EXPECT_EQ(caller.Page.CursorRow, 1);
}

// A plain caller moves down by line ends, left by backspaces and right by spaces. Going down
// starts again at column 1, so from 10,5 to 12,6 takes a line end and 11 spaces. When the target
// row is above, only the column is reached, and the page's cursor must say so, or later moves
// would start from the wrong row.
TEST(MarkupCursorTest, PlainCallerIsMovedByWriting) {
  struct Case {
    int FromColumn, FromRow, ToColumn, ToRow;
    std::string Sent;
    int EndColumn, EndRow;
  };
  const std::vector<Case> cases = {
      {1, 1, 5, 3, "\r\n\r\n    ", 5, 3},
      {10, 5, 3, 5, std::string(7, '\b'), 3, 5},
      {10, 5, 3, 2, std::string(7, '\b'), 3, 5},  // rows are never gone up
      {10, 5, 12, 6, "\r\n           ", 12, 6},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(std::to_string(test.ToColumn) + "," + std::to_string(test.ToRow));
    Caller caller(CallerTerminal::Plain);
    caller.Driver.GoTo(test.FromColumn, test.FromRow);
    caller.Take();
    caller.Driver.GoTo(test.ToColumn, test.ToRow);
    EXPECT_EQ(Printable(caller.Take()), Printable(test.Sent));
    EXPECT_EQ(caller.Page.CursorColumn, test.EndColumn);
    EXPECT_EQ(caller.Page.CursorRow, test.EndRow);
  }
}

// A sign makes a value relative to the cursor, here 10,10, and the result is held inside the page:
// 10 - 50 ends at column 1. An absolute value keeps its low byte, so 266 is 10 and nothing moves.
// A repeat of five goes to an AVATAR caller as a three-byte command, but two letters are shorter
// sent as they are.
TEST(MarkupCodesTest, MovesRepeatsAndClearsFromMarkup) {
  struct Case {
    CallerTerminal Terminal;
    std::string Text;
    std::string Sent;
    int Column, Row;
  };
  const std::vector<Case> cases = {
      {CallerTerminal::Ansi, "`g20,12:", Esc + "[12;20H", 20, 12},
      {CallerTerminal::Ansi, "`g+2,-1:", Esc + "[9;12H", 12, 9},
      {CallerTerminal::Ansi, "`g-50,+0:", Esc + "[9D", 1, 10},
      {CallerTerminal::Ansi, "`g30:", Esc + "[20C", 30, 10},  // no comma: the column
      {CallerTerminal::Ansi, "`x+5:", Esc + "[5C", 15, 10},
      {CallerTerminal::Ansi, "`x-20:", Esc + "[9D", 1, 10},
      {CallerTerminal::Ansi, "`x0:", Esc + "[9D", 1, 10},
      {CallerTerminal::Ansi, "`y3:", Esc + "[7A", 10, 3},
      {CallerTerminal::Ansi, "`y+1:", Esc + "[1B", 10, 11},
      {CallerTerminal::Ansi, "`x266:", "", 10, 10},  // the low byte: where it is
      {CallerTerminal::Ansi, "`d65,5:", "AAAAA", 15, 10},
      {CallerTerminal::Avatar, "`d65,5:", Bytes({25, 65, 5}), 15, 10},
      {CallerTerminal::Avatar, "`d65,2:", "AA", 12, 10},
      {CallerTerminal::Avatar, "`d66:", "B", 11, 10},  // no comma: once
      {CallerTerminal::Ansi, "`e:", Esc + "[K", 10, 10},
      {CallerTerminal::Ansi, "`s:", ":\b \b" + Esc + "[0;36m" + Esc + "[2J" + Esc + "[H", 1, 1},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.Text);
    Caller caller(test.Terminal);
    caller.Driver.GoTo(10, 10);
    caller.Take();
    caller.Driver.Write(test.Text);
    EXPECT_EQ(Printable(caller.Take()), Printable(test.Sent));
    EXPECT_EQ(caller.Page.CursorColumn, test.Column);
    EXPECT_EQ(caller.Page.CursorRow, test.Row);
  }
}

// Clearing always ends in colour 3, whatever was set before, and that is also noted as last sent,
// so the next colour is worked out from it. Plain callers get the AVATAR form too. In each case a
// colon is written and rubbed out again before the clear.
TEST(MarkupScreenTest, ClearScreenPerTerminal) {
  const std::string avatarClear = Bytes({22, 1, 3, 12});
  for (const auto& [terminal, sent] : std::vector<std::pair<CallerTerminal, std::string>>{
           {CallerTerminal::Ansi, Esc + "[0;36m" + Esc + "[2J" + Esc + "[H"},
           {CallerTerminal::Avatar, avatarClear},
           {CallerTerminal::Plain, avatarClear}}) {
    SCOPED_TRACE(static_cast<int>(terminal));
    Caller caller(terminal);
    caller.Driver.SetForeground(14);
    caller.Driver.GoTo(5, 5);
    caller.Driver.Write("text");
    caller.Take();
    caller.Driver.ClearScreen();
    EXPECT_EQ(Printable(caller.Take()), Printable(":\b \b" + sent));
    EXPECT_EQ(caller.Driver.Attribute(), 3);
    EXPECT_EQ(caller.Driver.LastSentAttribute(), 3);
    EXPECT_EQ(caller.Page.At(5, 5).Char, ' ');
    EXPECT_EQ(caller.Page.At(80, 25).Attr, 3);
    EXPECT_EQ(caller.Page.CursorColumn, 1);
    EXPECT_EQ(caller.Page.CursorRow, 1);
  }
}

// The plain caller has no command for this, so columns 75 to 79 are overwritten with five spaces
// and the cursor ends in 80. A sixth space would fill column 80, and the local page would then
// move its cursor to the next row.
TEST(MarkupScreenTest, ClearToEndOfLinePerTerminal) {
  for (const auto& [terminal, sent, column] : std::vector<std::tuple<CallerTerminal, std::string, int>>{
           {CallerTerminal::Ansi, Esc + "[K", 75},
           {CallerTerminal::Avatar, Bytes({22, 7}), 75},
           {CallerTerminal::Plain, "     ", 80}}) {
    SCOPED_TRACE(static_cast<int>(terminal));
    Caller caller(terminal);
    caller.Driver.GoTo(70, 3);
    caller.Driver.Write("abcdefghij");
    caller.Driver.GoTo(75, 3);
    caller.Take();
    caller.Driver.ClearToEndOfLine();
    EXPECT_EQ(Printable(caller.Take()), Printable(sent));
    EXPECT_EQ(caller.Text(3, 70), "abcde");
    EXPECT_EQ(caller.Page.CursorColumn, column);
  }
}

TEST(MarkupAvatarTest, CommandsInTextAreCarriedOutLocallyAndSentUnchanged) {
  struct Case {
    std::vector<std::string> Writes;
    std::string Sent;
    std::string Row1;
  };
  // The position command takes the row first, so 1, 5 is row 1, column 5, and x lands behind four
  // spaces.
  const std::string goTo = Bytes({22, 8, 1, 5});
  // Row1 shows that the local page acted on the command, while Sent shows that the caller got the
  // same bytes. In the fourth case two steps left from column 4 put X over the b. In the pattern
  // case 2 is the length of the pattern and 3 the count, which gives ababab. The fill of 2 rows by
  // 3 columns from column 2 makes the first row axxx.
  const std::vector<Case> cases = {
      {{Bytes({22, 1, 14}) + "A"}, Bytes({22, 1, 14}) + "A", "A"},
      {{Bytes({22, 8}), Bytes({1, 5}) + "x"}, goTo + "x", "    x"},  // split over writes
      {{"ab" + Bytes({25, 'z', 4}) + "c"}, "ab" + Bytes({25, 'z', 4}) + "c", "abzzzzc"},
      {{"abc" + Bytes({22, 5, 22, 5}) + "X"}, "abc" + Bytes({22, 5, 22, 5}) + "X", "aXc"},
      {{"abcd" + Bytes({22, 8, 1, 2, 22, 9}) + "X"}, "abcd" + Bytes({22, 8, 1, 2, 22, 9}) + "X", "aXbcd"},
      {{"abcd" + Bytes({22, 8, 1, 2, 22, 14})}, "abcd" + Bytes({22, 8, 1, 2, 22, 14}), "acd"},
      {{Bytes({22, 25, 2}) + "ab" + Bytes({3})}, Bytes({22, 25, 2}) + "ab" + Bytes({3}), "ababab"},
      {{"abc" + Bytes({22, 8, 1, 1, 22, 12, 7, 1, 2})}, "abc" + Bytes({22, 8, 1, 1, 22, 12, 7, 1, 2}), "  c"},
      {{"abc" + Bytes({22, 8, 1, 2, 22, 13, 7, 'x', 2, 3})}, "abc" + Bytes({22, 8, 1, 2, 22, 13, 7, 'x', 2, 3}),
       "axxx"},
      {{"a\r\nb" + Bytes({22, 10, 1, 1, 1, 2, 80})}, "a\r\nb" + Bytes({22, 10, 1, 1, 1, 2, 80}), "b"},
      // Bytes that cannot begin a command are text.
      {{Bytes({22, 99}) + "q"}, Bytes({22, 99}) + "q", Bytes({22, 99}) + "q"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(Printable(test.Writes.front()));
    Caller caller(CallerTerminal::Avatar);
    for (const auto& w : test.Writes) caller.Driver.Write(w);
    EXPECT_EQ(Printable(caller.Take()), Printable(test.Sent));
    EXPECT_EQ(Printable(caller.Text(1)), Printable(test.Row1));
  }
}

TEST(MarkupAvatarTest, AttributeCommandsAndTheLoneClearKeepTheCallersColourKnown) {
  Caller avatar(CallerTerminal::Avatar);
  avatar.Driver.Write(Bytes({22, 1, 14, 22, 2}));
  EXPECT_EQ(avatar.Driver.Attribute(), 0x8E);
  avatar.Take();
  // 14 + 16 is yellow with blink, the 0x8E that the two commands in the text have already set.
  // Silence here proves that the driver followed them on the caller's behalf.
  avatar.Driver.SetForeground(14 + 16);
  EXPECT_EQ(avatar.Take(), "");

  Caller ansi(CallerTerminal::Ansi);
  ansi.Driver.SetForeground(14);
  // Byte 12 alone clears the page to colour 3. For an ANSI caller an ANSI colour change goes ahead
  // of the AVATAR clear, so its colour becomes 3 as well and the c that follows looks the same on
  // both screens.
  ansi.Driver.Write("ab" + Bytes({12}) + "c");
  EXPECT_EQ(Printable(ansi.Take()), Printable(Esc + "[1;33m" + "ab" + Esc + "[0;36m" + Bytes({22, 1, 3, 12}) + "c"));
  EXPECT_EQ(ansi.Text(1), "c");
  EXPECT_EQ(ansi.Page.At(1, 1).Attr, 3);
  EXPECT_EQ(ansi.Page.At(40, 20).Attr, 3);

  // An ANSI colour sequence in the text sets what the ANSI caller shows.
  ansi.Driver.Write(Esc + "[1;33mY");
  ansi.Take();
  ansi.Driver.SetForeground(14);
  EXPECT_EQ(ansi.Take(), "");
  EXPECT_EQ(ansi.Page.At(2, 1).Attr, 14);
}

// The callback runs once for each chunk: 300 characters make 128 + 128 + 44, so three calls. The
// line end counts as two bytes, so 127 letters make 129 bytes and two calls. Those letters fill
// row 11 and 47 columns of row 12, which is why the line end leads to row 13.
TEST(MarkupChunkTest, ChunksOf128RunTheWatchAndLineEndsMoveToTheNextRow) {
  Caller caller(CallerTerminal::Ansi);
  int chunks = 0;
  caller.Driver.SetAfterChunk([&] { ++chunks; });
  caller.Driver.Write(std::string(300, 'a'));
  EXPECT_EQ(chunks, 3);
  caller.Driver.GoTo(1, 10);
  caller.Driver.WriteLine("abc");
  EXPECT_EQ(chunks, 4);
  EXPECT_EQ(caller.Page.CursorRow, 11);
  EXPECT_EQ(caller.Page.CursorColumn, 1);
  caller.Driver.WriteLine(std::string(127, 'b'));  // the line end falls into a second chunk
  EXPECT_EQ(chunks, 6);
  EXPECT_EQ(caller.Page.CursorRow, 13);
  EXPECT_EQ(caller.Page.CursorColumn, 1);
}

TEST(MarkupChunkTest, LocalCallSendsNothingAndStillDraws) {
  platform::TextPage page;
  // A local call has no sender, so the driver is given an empty std::function. Calling one throws,
  // so the driver has to check for it before it sends.
  MarkupDriver driver(page, CallerTerminal::Ansi, {});
  driver.Write("`a14:Hi`g5,5:there");
  driver.ClearToEndOfLine();
  EXPECT_EQ(page.Row_Text(1).substr(0, 2), "Hi");
  EXPECT_EQ(page.At(1, 1).Attr, 14);
  EXPECT_EQ(page.Row_Text(5).substr(4, 5), "there");
}

// A driver whose bytes go into a model of the caller's terminal.
struct ModelledCaller {
  // The same rule of order holds as in Caller: Model, Page and Sent must exist before the driver
  // that writes to them.
  explicit ModelledCaller(CallerTerminal terminal)
      : Model(terminal), Driver(Page, terminal, [this](std::string_view bytes) {
          Model.Receive(bytes);
          Sent += bytes;
        }) {}
  // Plain callers are sent no colours while the local page still shows some, so for them only
  // characters and the cursor are compared.
  std::string Difference(CallerTerminal terminal) const {
    return door_test::FirstDifference(Page, Model.Page, terminal != CallerTerminal::Plain);
  }

  door_test::CallerModel Model;
  platform::TextPage Page;
  std::string Sent;
  MarkupDriver Driver;
};

constexpr CallerTerminal AllTerminals[] = {CallerTerminal::Plain, CallerTerminal::Ansi, CallerTerminal::Avatar};

// A welcome screen that ends inside an escape sequence or an AVATAR command: what follows
// is the door's own, on both screens alike.
TEST(MarkupSessionTest, AHalfSentSequenceEndsBeforeTheDriversOwnOutput) {
  std::string welcome;
  for (int line = 1; line <= 14; ++line) welcome += "line " + std::to_string(line) + "\r\n";
  for (const std::string& tail : {Esc + "[", Esc, Esc + "[1;", Bytes({22}), Bytes({22, 1}), Bytes({22, 8, 5}),
                                  Bytes({25, 'x'}), Bytes({22, 25, 3, 'a'})}) {
    for (const CallerTerminal terminal : AllTerminals) {
      SCOPED_TRACE(Printable(tail) + " for terminal " + std::to_string(static_cast<int>(terminal)));
      ModelledCaller caller(terminal);
      caller.Driver.Write(welcome + tail);
      // The welcome text cannot finish its own tail, so this call has to close it. After 22 8 5,
      // for example, a terminal still waits for a column and would take the first byte of the next
      // output for it.
      caller.Driver.EndOfDisplayFile();
      caller.Driver.GoTo(19, 12);  // rows are never gone up for a plain caller
      caller.Driver.SetForeground(14);
      caller.Driver.Write("FILE.ZIP");
      caller.Driver.GoTo(30, 16);
      caller.Driver.Write("more");
      EXPECT_LT(caller.Sent.size(), welcome.size() + 200);
      EXPECT_EQ(caller.Difference(terminal), "");
      if (terminal != CallerTerminal::Plain) {  // a plain caller's rows are never gone up
        EXPECT_EQ(caller.Page.Row_Text(12).substr(18, 8), "FILE.ZIP") << "the first name is whole";
      }
    }
  }
}

TEST(MarkupSessionTest, APlainMoveEndsTheSequenceTheTextLeftOpen) {
  // As the markup driver's fuzz target found it: a go-to right after "ESC [".
  ModelledCaller caller(CallerTerminal::Plain);
  caller.Driver.Write(Esc + "[");
  // Here no EndOfDisplayFile comes between the text and the move, so GoTo itself must close the
  // sequence. It sends CAN first; without it the 26 spaces would be read as part of the sequence
  // and the cursor would stay in column 1.
  caller.Driver.GoTo(27, 1);
  EXPECT_EQ(Printable(caller.Sent), Printable(Esc + "[\x18" + std::string(26, ' ')));
  EXPECT_EQ(caller.Page.CursorColumn, 27);
}

// Thirty letters from column 51 end exactly in column 80. There the local page goes on to the next
// row at once, while the caller's cursor waits in column 80 for the next glyph. Each Then is an
// operation that begins at that moment, when a move worked out from the local cursor alone would
// go wrong.
TEST(MarkupSessionTest, TheCallersScreenFollowsTextThatEndsInColumn80) {
  struct Case {
    const char* What;
    std::function<void(MarkupDriver&)> Then;
  };
  const std::vector<Case> cases = {
      {"a move down", [](MarkupDriver& d) { d.GoTo(51, 13); d.Write("NEXT.ZIP"); }},
      {"a move along the row below", [](MarkupDriver& d) { d.GoTo(5, 13); d.Write("x"); }},
      {"a line end", [](MarkupDriver& d) { d.WriteLine(""); d.Write("after"); }},
      {"a clear to the end of the line", [](MarkupDriver& d) { d.ClearToEndOfLine(); d.GoTo(1, 24); d.Write("y"); }},
      {"more text", [](MarkupDriver& d) { d.Write("wraps"); d.GoTo(1, 23); d.Write("Download"); }},
      {"a backspace", [](MarkupDriver& d) { d.Write("\b\bz"); }},
  };
  for (const CallerTerminal terminal : AllTerminals) {
    for (const auto& test : cases) {
      for (const int row : {12, 25}) {  // on the last row the local page scrolls at once
        SCOPED_TRACE(std::string(test.What) + " on row " + std::to_string(row) + " for terminal " +
                     std::to_string(static_cast<int>(terminal)));
        ModelledCaller caller(terminal);
        // This text on row 11 serves as a marker: if only one of the two pages scrolls, it ends up
        // on different rows and the comparison reports it.
        caller.Driver.Write("`g1,11:above");
        caller.Driver.GoTo(51, row);
        caller.Driver.SetForeground(14);
        caller.Driver.Write(std::string(30, 'N'));
        test.Then(caller.Driver);
        EXPECT_EQ(caller.Difference(terminal), "");
      }
    }
  }
}

// The text switches on reverse video and underline, which the restored colour 7 says nothing
// about. The next ANSI colour therefore starts with a reset and then names what differs from grey
// on black: 0x9F needs intensity, blink and blue, but not its foreground. The reset is due once,
// so setting the same colour again sends nothing.
TEST(MarkupAttributeTest, AfterADisplayFileTheNextColourStartsFromAReset) {
  struct Case {
    CallerTerminal Terminal;
    std::uint8_t Attribute;
    std::string Sent;
  };
  const std::vector<Case> cases = {
      {CallerTerminal::Ansi, 0x0E, Esc + "[0;1;33m"},
      {CallerTerminal::Ansi, 0x07, Esc + "[0m"},  // even the colour it was in before
      {CallerTerminal::Ansi, 0x9F, Esc + "[0;1;5;44m"},
      {CallerTerminal::Avatar, 0x0E, Bytes({22, 1, 0x0E})},
      {CallerTerminal::Avatar, 0x9F, Bytes({22, 1, 0x1F, 22, 2})},
      {CallerTerminal::Plain, 0x0E, ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(test.Terminal)) + " to " + std::to_string(test.Attribute));
    Caller caller(test.Terminal);
    caller.Driver.SetAttribute(7);
    caller.Driver.Write(Esc + "[7mreversed" + Esc + "[4m");  // the welcome screen
    caller.Driver.RestoreAttribute(7);
    caller.Driver.EndOfDisplayFile();
    caller.Take();
    caller.Driver.SetAttribute(test.Attribute);
    EXPECT_EQ(Printable(caller.Take()), Printable(test.Sent));
    caller.Driver.SetAttribute(test.Attribute);
    EXPECT_EQ(caller.Take(), "") << "known again";
  }
}

// Runs a whole door session instead of single calls, so errors that build up over many moves and
// colour changes show as a difference at the end.
TEST(MarkupSessionTest, CallerSeesWhatTheLocalScreenShows) {
  for (const CallerTerminal terminal : {CallerTerminal::Ansi, CallerTerminal::Avatar, CallerTerminal::Plain}) {
    SCOPED_TRACE(static_cast<int>(terminal));
    door_test::CallerModel model(terminal);
    platform::TextPage page;
    MarkupDriver driver(page, terminal, [&](std::string_view bytes) { model.Receive(bytes); });
    door_test::DoorSession(driver).Run();
    // A plain caller is sent no colours, and its cursor never goes up, so its grid scrolls away.
    EXPECT_EQ(door_test::FirstDifference(page, model.Page, terminal != CallerTerminal::Plain), "");
    if (terminal == CallerTerminal::Plain) continue;
    // The 48 columns are three file names padded to 16 each, the first of them starting in column
    // 19.
    EXPECT_EQ(page.Row_Text(12).substr(18, 48), "FILE1.ZIP       FILE11.ZIP      ARCHIVE21.ZIP   ");
    EXPECT_EQ(page.At(19, 12).Attr, 14);
    // With a two-digit count the line has 39 characters, so it starts at 41 - 19 = 22, which is
    // index 21 in the row.
    EXPECT_EQ(page.Row_Text(23).substr(21, 39), "YOU ARE LEECHING 30 FILES! (2 sec wait)");
  }
}

}  // namespace
}  // namespace door
