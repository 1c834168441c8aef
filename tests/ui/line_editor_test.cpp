/*
 * Runs Edit_Line, Ask_Upper and Draw_Prompt on a headless device and checks the value,
 * LastEditKey, the beeps and the cells drawn. Keys are queued before an edit starts, because the
 * edit returns only after an ending key. To look at the screen in the middle of an edit, a test
 * hands steps to Then; they run in order when the edit waits with no key left, and each queues the
 * next keys. The settings are globals that some tests leave changed, so SetUp calls
 * Init_Line_Editor before each test.
 */
#include "ui/line_editor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/keyboard.h"
#include "console/screen_areas.h"
#include "tests/support/bios_keys.h"
#include "tests/ui/ui_fixture.h"

namespace ui {
namespace {

using test_support::Enter;
using test_support::Esc;
using test_support::Key;
using test_support::Scan;
using Event = platform::HeadlessDevice::MouseEvent;

const platform::BiosKey Home = Scan(test_support::ScanHome);
const platform::BiosKey End = Scan(test_support::ScanEnd);
const platform::BiosKey Left = test_support::Left;
const platform::BiosKey Right = test_support::Right;
const platform::BiosKey Ins = Scan(0x52);
const platform::BiosKey Del = Scan(0x53);
const platform::BiosKey Backspace = Key(8);

constexpr std::uint8_t FieldX = 10, FieldY = 5;
// Fills the cells of the field that the text leaves free.
const char Pad = '\xFA';

class LineEditorTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Init_Line_Editor();
    Run_Stages_At_Waits("the line editor");
  }

  // Edits Value with the keys queued and returns what the caller gets back.
  std::string Edit(std::string value, std::uint8_t mode, std::uint8_t width,
                   const std::vector<platform::BiosKey>& keys, std::size_t maxLength = 0) {
    // Queued first, since Edit_Line does not return without an ending key. An empty list leaves
    // the queue as the caller filled it, which the mouse test uses.
    test_support::Queue_Keys(device_, keys);
    Edit_Line(FieldX, FieldY, width, 0, 7, mode, value, maxLength);
    return value;
  }
};

// Overwrite is the start mode and the cursor starts after the text. In a full field it stands on
// the last character: with ABCDE in width 5, x replaces E and y replaces x, giving ABCDy. The sign
// rule looks at the cursor position and not at the text: 1, Home, -, Home, + gives +-1 without a
// beep, while a sign typed after the first column beeps.
TEST_F(LineEditorTest, KeysByModeGiveTheValueTheEndKeyAndTheBeeps) {
  const struct {
    const char* Name;
    std::string Value;
    std::uint8_t Mode, Width;
    std::vector<platform::BiosKey> Keys;
    std::string Result;
    // The key that ended the edit: 13 for Enter, 27 for Esc, 133 for the left button, or the
    // answer letter itself in yes/no mode, which needs no Enter.
    std::uint8_t EndKey;
    // A character that the mode refuses beeps, and so does an unknown extended key. Control
    // characters, a full field in insert mode, and Backspace or Del with nothing to delete stay
    // silent.
    int Beeps;
  } cases[] = {
      {"text typed after the old value", "ab", ModeText, 10, {Key('c'), Key('D'), Enter}, "abcD", 13, 0},
      {"upper-case mode turns a-z only", "", ModeUpper, 10, {Key('a'), Key('\x84'), Key('z'), Enter},
       "A\x84Z", 13, 0},
      {"a longer value is cut to the width", "ABCDEFGHIJ", ModeText, 5, {Enter}, "ABCDE", 13, 0},
      {"full width: overwrite replaces the last character", "ABCDE", ModeText, 5, {Key('x'), Key('y'), Enter},
       "ABCDy", 13, 0},
      {"full width: insert refuses silently", "ABCDE", ModeText, 5, {Ins, Key('x'), Home, Key('y'), Enter},
       "ABCDE", 13, 0},
      {"insert in the middle", "ACD", ModeText, 5, {Ins, Home, Right, Key('B'), Enter}, "ABCD", 13, 0},
      {"a typed 133 ends like the left button", "AB", ModeText, 10, {Key('c'), Key('\x85')}, "ABc", 133, 0},
      {"Esc keeps the value", "AB", ModeText, 10, {Key('c'), Esc}, "AB", 27, 0},
      {"Alt-D empties the line", "ABC", ModeText, 10, {Scan(0x20), Key('x'), Enter}, "x", 13, 0},
      {"Backspace at 1 and Del at the end do nothing", "AB", ModeText, 10, {Home, Backspace, End, Del, Enter},
       "AB", 13, 0},
      {"Backspace and Del", "ABCD", ModeText, 10, {Backspace, Home, Del, Enter}, "BC", 13, 0},
      {"an unknown extended key beeps", "A", ModeText, 10, {Scan(0x3B), Enter}, "A", 13, 1},
      {"control characters are ignored", "A", ModeText, 10, {Key(1), Key(9), Enter}, "A", 13, 0},
      {"signed: a sign only at 1", "", ModeSigned, 10, {Key('-'), Key('1'), Key('-'), Key('+'), Enter}, "-1",
       13, 2},
      {"signed: a second sign at 1 goes in", "", 6, 10, {Ins, Key('1'), Home, Key('-'), Home, Key('+'), Enter},
       "+-1", 13, 0},
      {"signed: letters and points beep", "", ModeSigned, 10, {Key('a'), Key('.'), Key('Y'), Key('7'), Enter},
       "7", 13, 3},
      {"decimal: one point", "", ModeDecimal, 10, {Key('1'), Key('.'), Key('5'), Key('.'), Enter}, "1.5", 13, 1},
      {"digits: no sign, no point", "", ModeDigits, 10, {Key('+'), Key('-'), Key('.'), Key('4'), Enter}, "4", 13,
       3},
      {"letters: no digits or punctuation", "", ModeLetters, 10,
       {Key('a'), Key('1'), Key('!'), Key(' '), Key('\x81'), Enter}, "a \x81", 13, 2},
      {"yes/no: y answers at once", "", ModeYesNo, 1, {Key('x'), Key('1'), Key('y')}, "Y", 'Y', 2},
      {"yes/no: N over an old answer", "Y", ModeYesNo, 1, {Key('n')}, "N", 'N', 0},
      // Were insert mode switched on, the full field would refuse the answer.
      {"yes/no: Ins does nothing", "N", ModeYesNo, 1, {Ins, Key('y')}, "Y", 'Y', 0},
      {"other modes take no character", "A", 9, 10, {Key('b'), Key('1'), Key('Y'), Enter}, "A", 13, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The device's count runs on through the rows, so each row compares with the count at its own
    // start.
    const int beeps = device_.Beeps();
    EXPECT_EQ(Edit(c.Value, c.Mode, c.Width, c.Keys), c.Result);
    EXPECT_EQ(LastEditKey, c.EndKey);
    EXPECT_EQ(device_.Beeps() - beeps, c.Beeps);
    // A key left over would mean that the edit ended too early, and it would also spoil the next
    // row.
    EXPECT_TRUE(device_.Script_Empty());
  }
}

TEST_F(LineEditorTest, SettingsChangeStartModeCursorClearingAndEsc) {
  // The setting silences the beep but does not let the character in: x is still refused.
  EditBeepOn = false;
  EXPECT_EQ(Edit("", ModeDigits, 5, {Key('x'), Enter}), "");
  EXPECT_EQ(device_.Beeps(), 0);
  EditBeepOn = true;

  // Both settings are needed for this result: A typed at the start in insert mode gives ABC, while
  // overwriting there would give AC.
  EditInsertStart = true;
  EditCursorHome = true;
  EXPECT_EQ(Edit("BC", ModeText, 5, {Key('A'), Enter}), "ABC");

  EditInsertStart = false;
  EditCursorHome = false;
  EditClearFirst = true;
  // The n removes the old text; w is no longer the first key and is appended.
  EXPECT_EQ(Edit("old", ModeText, 5, {Key('n'), Key('w'), Enter}), "nw");
  // Only a first key clears; Y and N never do.
  EXPECT_EQ(Edit("old", ModeText, 5, {Left, Key('x'), Enter}), "olx");
  EXPECT_EQ(Edit("ol", ModeText, 5, {Key('Y'), Enter}), "olY");
  EditClearFirst = false;

  EditEscAllowed = false;
  // With Esc not allowed the edit beeps and goes on, so C still arrives and Enter ends it.
  EXPECT_EQ(Edit("AB", ModeText, 5, {Esc, Key('C'), Enter}), "ABC");
  // Counted from the start of the test: the refused Esc is the one beep, and the edits before it
  // were silent.
  EXPECT_EQ(device_.Beeps(), 1);
}

TEST_F(LineEditorTest, TheRightButtonCancelsAndTheLeftAccepts) {
  device_.Set_Mouse_Present(true);
  Start();
  device_.Queue_Key(Key('C'));
  device_.Queue_Mouse({Event::Down, platform::MouseRight});
  device_.Queue_Mouse({Event::Up, platform::MouseRight});
  // The right button acts like Esc: the C typed before it is dropped and the old value comes back.
  EXPECT_EQ(Edit("AB", ModeText, 5, {}), "AB");
  EXPECT_EQ(LastEditKey, console::MouseRightButton);

  device_.Queue_Key(Key('C'));
  device_.Queue_Mouse({Event::Down, platform::MouseLeft});
  device_.Queue_Mouse({Event::Up, platform::MouseLeft});
  // The left button acts like Enter, so the same C is kept.
  EXPECT_EQ(Edit("AB", ModeText, 5, {}), "ABC");
  EXPECT_EQ(LastEditKey, console::MouseLeftButton);
}

TEST_F(LineEditorTest, FieldIsDrawnPaddedAndTheCursorComesBack) {
  // The cursor is put far from the field and switched off, so an edit that leaves it in the field,
  // or leaves it visible, fails the checks at the end.
  console::Set_Cursor_Pos(70, 20);
  console::Cursor_Off();
  Then([this] {
    const platform::TextPage& shown = device_.Shown_Page();
    EXPECT_EQ(Shown_Text(shown, FieldY, FieldX, FieldX + 5), std::string("AB") + std::string(4, Pad));
    EXPECT_EQ(shown.At(FieldX, FieldY).Attr, Attr(0, 7));
    // The cursor stands just after the text: two characters from column 10 put it on column 12.
    EXPECT_EQ(shown.CursorColumn, FieldX + 2);
    EXPECT_EQ(shown.CursorRow, FieldY);
    EXPECT_NE(shown.CursorStart & 0x20, 0x20);  // shown while editing
    device_.Queue_Key(Enter);
  });
  std::string value = "AB";
  Edit_Line(FieldX, FieldY, 6, 0, 7, ModeText, value);

  std::uint8_t col, row, top, bottom;
  console::Get_Cursor(col, row, top, bottom);
  EXPECT_EQ(col, 70);
  EXPECT_EQ(row, 20);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(bottom, 0);
}

// A start outside the page goes to 1 and not to the nearest edge: row 26 becomes row 1, and column
// 81 becomes column 1. A field that starts on the page but is too long moves left until it ends at
// column 80: width 6 gives 80 - 6 + 1 = 75.
TEST_F(LineEditorTest, FieldOffTheScreenIsMovedOntoIt) {
  const struct {
    const char* Name;
    std::uint8_t X, Y;
    int ShownX, ShownY;
  } cases[] = {
      {"column 0 and row 30 give column 1 and row 1", 0, 30, 1, 1},
      {"past column 80 gives column 1", 81, 5, 1, 5},
      {"a field running past column 80 ends there", 78, 26, 75, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Clears the field drawn by the row before, which could otherwise satisfy this row's check.
    Page().Fill({' ', 7});
    test_support::Queue_Keys(device_, {Enter});
    std::string value = "AB";
    Edit_Line(c.X, c.Y, 6, 0, 7, ModeText, value);
    EXPECT_EQ(Text(c.ShownY, c.ShownX, c.ShownX + 5), std::string("AB") + std::string(4, Pad));
  }
}

TEST_F(LineEditorTest, InsertModeShowsTheHalfCursorAndInsTogglesIt) {
  std::uint8_t col, row, top, bottom;
  // Both shapes are read from the console, so the test does not depend on their scan lines. If
  // they were equal, the checks below could not notice a missing toggle, hence the ASSERT_NE.
  console::Cursor_Half();
  console::Get_Cursor(col, row, top, bottom);
  const std::uint8_t half = top;
  console::Cursor_Normal();
  console::Get_Cursor(col, row, top, bottom);
  const std::uint8_t normal = top;
  ASSERT_NE(half, normal);

  EditInsertStart = true;
  // The steps capture locals by reference. That holds because they run inside the Edit_Line call
  // below, while those locals still exist.
  Then([&] {
    EXPECT_EQ(device_.Shown_Page().CursorStart, half);
    device_.Queue_Key(Ins);
  });
  Then([&] {
    EXPECT_EQ(device_.Shown_Page().CursorStart, normal);
    device_.Queue_Key(Ins);
  });
  Then([&] {
    EXPECT_EQ(device_.Shown_Page().CursorStart, half);
    device_.Queue_Key(Enter);
  });
  std::string value;
  Edit_Line(FieldX, FieldY, 6, 0, 7, ModeText, value);
  // A step left over would mean that the edit ended before each cursor shape was checked.
  EXPECT_TRUE(stages_.empty());
}

TEST_F(LineEditorTest, EndRedrawShowsTheFinalValue) {
  // A cancelled over-long value is written whole, past the field.
  EXPECT_EQ(Edit("ABCDEFGHIJ", ModeText, 5, {Key('x'), Esc}), "ABCDEFGHIJ");
  // Reads one column more than the ten characters: a blank there shows that the redraw stops with
  // the value.
  EXPECT_EQ(Text(FieldY, FieldX, FieldX + 10), "ABCDEFGHIJ ");

  // Hidden mode changes the display alone: the caller gets pw, while the field shows one \x0F for
  // each character.
  EXPECT_EQ(Edit("", ModeHidden, 6, {Key('p'), Key('w'), Enter}), "pw");
  EXPECT_EQ(Text(FieldY, FieldX, FieldX + 5), std::string("\x0F\x0F") + std::string(4, Pad));

  EditNumbersRight = true;
  EXPECT_EQ(Edit("", ModeDigits, 6, {Key('4'), Key('2'), Enter}), "42");
  EXPECT_EQ(Text(FieldY, FieldX, FieldX + 5), std::string(4, Pad) + "42");
  // Still with EditNumbersRight on: the same digits stay on the left in text mode, because the
  // setting works by mode and not by content.
  EXPECT_EQ(Edit("", ModeText, 6, {Key('4'), Key('2'), Enter}), "42");
  EXPECT_EQ(Text(FieldY, FieldX, FieldX + 5), std::string("42") + std::string(4, Pad));
}

TEST_F(LineEditorTest, LongFieldScrollsAndKeepsTheWholeText) {
  // A maximum length above the field width makes the field a window on a longer text. The cursor
  // needs a column of its own after character 35, so a window of 10 shows characters 27 to 35 and
  // one pad.
  const std::string path = "/home/bbs/doors/givro/protocols/dsz";  // 35 characters
  // The cursor starts after the text: the window shows its end.
  Then([this] {
    EXPECT_EQ(Shown_Text(device_.Shown_Page(), FieldY, FieldX, FieldX + 9), "ocols/dsz" + std::string(1, Pad));
    EXPECT_EQ(device_.Shown_Page().CursorColumn, FieldX + 9);
    test_support::Queue_Keys(device_, {Home});
  });
  Then([this] {
    EXPECT_EQ(Shown_Text(device_.Shown_Page(), FieldY, FieldX, FieldX + 9), "/home/bbs/");
    EXPECT_EQ(device_.Shown_Page().CursorColumn, FieldX);
    // Insert mode stays on over End, so ~ goes in front of the path and .x goes behind it.
    test_support::Queue_Keys(device_, {Ins, Key('~'), End, Key('.'), Key('x'), Enter});
  });
  std::string value = path;
  Edit_Line(FieldX, FieldY, 10, 0, 7, ModeText, value, 128);
  EXPECT_EQ(value, "~" + path + ".x");
  // The final redraw goes back to the start of the text and cuts it at the field's 10 columns; the
  // blank after them shows that nothing runs over.
  EXPECT_EQ(Text(FieldY, FieldX, FieldX + 10), "~/home/bbs ");

  // Full at the maximum: insert refuses, overwrite works on the last character.
  EXPECT_EQ(Edit(std::string(128, 'a'), ModeText, 10, {Ins, Key('b'), Ins, Key('c'), Enter}, 128),
            std::string(127, 'a') + "c");
}

TEST_F(LineEditorTest, AskUpperUpperCasesOrKeepsTheLetters) {
  test_support::Queue_Keys(device_, {Key('x'), Enter});
  std::string value = "/tmp/dsz";
  // The false argument keeps the letters as they are; the call below leaves it out and gets upper
  // case. With an empty prompt the field starts right at column 5.
  Ask_Upper(5, 6, 53, "", 0, value, false, 128);
  EXPECT_EQ(value, "/tmp/dszx");
  EXPECT_EQ(Text(6, 5, 13), "/tmp/dszx");

  test_support::Queue_Keys(device_, {Key('x'), Esc});
  value = "name";
  Ask_Upper(5, 6, 20, "Name: ", 0, value);
  EXPECT_EQ(value, "NAME");  // upper-cased before the edit, kept by the cancel
  // The prompt takes columns 5 to 10, the value 11 to 14, and the first pad stands at 15.
  EXPECT_EQ(Text(6, 5, 15), "Name: NAME\xFA");
}

// Without a box the field follows the prompt: 10 + 5 characters = 15. A box moves both one column
// in for its frame, so Name stands at 11 and the field at 15. A leading ^ or _ puts the prompt on
// the frame's top or bottom line and is not shown; the field then starts at 11, and a bottom
// prompt ends with the field: 11 + 20 - 4 = 27. From column 70 the whole moves left until the
// field covers 60 to 79.
TEST_F(LineEditorTest, DrawPromptPlacesPromptBoxAndField) {
  const struct {
    const char* Name;
    std::uint8_t X, Y, Box;
    std::string Prompt;
    std::uint8_t Width;
    // Inside this struct these names hide the constants FieldX and FieldY of the file.
    std::uint8_t FieldX, FieldY;
    int PromptX, PromptY;
    std::string Shown;
  } cases[] = {
      {"unboxed: no position codes", 10, 5, 0, "^Name", 20, 15, 5, 10, 5, "^Name"},
      {"boxed on the field line", 10, 5, 1, "Name", 20, 15, 5, 11, 5, "Name"},
      {"boxed, on the top line", 10, 5, 1, "^Name", 20, 11, 5, 11, 4, "Name"},
      {"boxed, on the bottom line", 10, 5, 1, "_Name", 20, 11, 5, 27, 6, "Name"},
      {"pushed in from the right", 70, 5, 0, "Name", 20, 60, 5, 56, 5, "Name"},
      {"rows and column 0 moved in", 0, 30, 0, "N", 5, 3, 2, 2, 2, "N"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Page().Fill({' ', 7});
    // Draw_Prompt overwrites the position it is given with that of the field, so it gets copies
    // and the row keeps its input for the frame check.
    std::uint8_t x = c.X, y = c.Y;
    Draw_Prompt(x, y, c.Box, c.Prompt, c.Width);
    EXPECT_EQ(x, c.FieldX);
    EXPECT_EQ(y, c.FieldY);
    EXPECT_EQ(Text(c.PromptY, c.PromptX, c.PromptX + static_cast<int>(c.Shown.size()) - 1), c.Shown);
    EXPECT_EQ(At(c.PromptX, c.PromptY).Attr, Attr(15, 0));
    if (c.Box > 0) {
      // The given position can be used here because no boxed row is moved: the frame starts at
      // column 10, one row above the field.
      EXPECT_EQ(At(c.X, c.Y - 1).Char, 0xDA);  // top-left of the single frame
    }
  }
}

}  // namespace
}  // namespace ui
