/*
 * Drives whole forms with queued keys and mouse events and checks the edited text, the bound
 * variables, the cursor, the screen cells and the beeps. A test builds its fields, queues input,
 * registers later steps with Then and calls Run_Form last, since that call comes back only when
 * the form ends. The steps run in the order registered, each while the form waits with the earlier
 * input used up, and each must queue the keys that carry the form on. FieldText is the text being
 * edited and the bound variable the stored value, so many tests compare the two.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/keyboard.h"
#include "console/screen_areas.h"
#include "tests/support/bios_keys.h"
#include "tests/ui/form_fixture.h"
#include "ui/form_engine.h"

namespace ui {
namespace {

using test_support::Enter;
using test_support::Esc;
using test_support::Key;
using test_support::Scan;

const platform::BiosKey Tab = Key(9);
const platform::BiosKey Backspace = Key(8);
const platform::BiosKey Home = Scan(test_support::ScanHome);
const platform::BiosKey End = Scan(test_support::ScanEnd);
const platform::BiosKey Left = test_support::Left;
const platform::BiosKey Right = test_support::Right;
const platform::BiosKey Up = test_support::Up;
const platform::BiosKey Down = test_support::Down;
const platform::BiosKey Ins = Scan(0x52);
const platform::BiosKey Del = Scan(0x53);
// Shift+Tab has no character code of its own, so unlike Tab it is given by its scan code.
const platform::BiosKey ShiftTab = Scan(0x0F);
const platform::BiosKey CtrlRight = Scan(0x74);
const platform::BiosKey AltD = Scan(0x20);
const platform::BiosKey AltE = Scan(0x12);
const platform::BiosKey F10 = Scan(0x44);

// Shown in a picture position that holds no text yet. FieldText does not contain it, so it turns
// up in screen comparisons alone.
const char Pad = '\xFA';

class FormInputTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    // Lets a test look at the form in the middle of Run_Form: a step given to Then runs when the
    // form waits for input and the queue is empty.
    Run_Stages_At_Waits("the form");
  }

  // Appends to the same queue as Queue_Text, so the order of the calls in a test is the order of
  // typing.
  void Keys(std::initializer_list<platform::BiosKey> keys) { test_support::Queue_Keys(device_, keys); }

  // The Manager's user-name form.
  void Name_Form(std::string& name) {
    Create_Fields(1);
    // All four neighbours are field 1 itself, so a move stores the name and enters the same field
    // again instead of ending the form.
    Add_Field(1, 1, 1, 1, 1, 23, 12);
    Bind_String_Field(1, name, std::string(35, '!'));
    Set_Form_Colors(15, 0, 3, 0, 14, 0);
    // With Esc barred and no neighbour 0 to move to, the accept key set below is what ends this
    // form.
    Current_Form().FormEscAllowed = false;
    Current_Form().PromptRow = 25;
    Current_Form().MessageFore = 7;
    Set_Accept_Key(13);
    Show_All_Fields();
  }

  // Fields one under the other from row 5, each the next of the one before, the last leaving
  // the form; Up and Down go the same ways.
  void Column_Form(std::vector<std::string>& values, const std::vector<std::string>& pictures) {
    const auto count = static_cast<std::uint8_t>(values.size());
    Create_Fields(count);
    for (std::uint8_t id = 1; id <= count; ++id) {
      const std::uint8_t prev = id - 1;
      // A neighbour of 0 leaves the form. With three fields, field 1 gets 0 and 2, field 2 gets 1
      // and 3, field 3 gets 2 and 0, on rows 5, 6 and 7.
      const std::uint8_t next = id == count ? 0 : id + 1;
      Add_Field(id, prev, next, prev, next, 10, static_cast<std::uint8_t>(4 + id));
      // The field is bound to the vector's own element, so the vector must outlive the form and
      // must not be resized while the form is in use.
      Bind_String_Field(id, values[id - 1u], pictures[id - 1u]);
    }
  }
};

TEST_F(FormInputTest, NameFormUpperCasesTheNameAndEnterStoresIt) {
  std::string name;
  Name_Form(name);
  device_.Queue_Text("smith \x84\x81");  // small accented letters stay as typed
  Keys({Enter});
  Run_Form(1);
  EXPECT_EQ(name, "SMITH \x84\x81");
  // Columns 23 to 32 are ten cells: eight typed characters and two positions still unfilled.
  EXPECT_EQ(Text(12, 23, 32), "SMITH \x84\x81" + std::string(2, Pad));
  EXPECT_EQ(At(23, 12).Attr, Attr(15, 0));  // the last field stays active
  EXPECT_EQ(device_.Beeps(), 0);
}

TEST_F(FormInputTest, NameFormMovesStoreAndComeBackWithTheCursorWhereItWas) {
  for (const platform::BiosKey move : {Tab, Up, Down, CtrlRight, ShiftTab}) {
    SCOPED_TRACE(move.Scan);
    // The device keeps counting over all rounds of the loop, so each round compares the
    // difference.
    const int beeps = device_.Beeps();
    std::string name;
    Name_Form(name);
    device_.Queue_Text("ab");
    Keys({Left, move});
    Then([&] {
      EXPECT_EQ(name, "AB");
      EXPECT_EQ(Current_Form().CurrentField, 1);
      // CursorIndex counts from 1. After "ab" it is 3, Left makes it 2, and the column is 23 + 1 =
      // 24. The move away and back must keep both, so the 'c' typed next lands between A and B.
      EXPECT_EQ(Form_Field(1).CursorIndex, 2);
      EXPECT_EQ(Form_Field(1).CursorCol, 24);
      Keys({Esc, Key('c'), Enter});
    });
    Run_Form(1);
    EXPECT_EQ(name, "ACB");
    EXPECT_EQ(device_.Beeps() - beeps, 1) << "Esc is not allowed";
    // The next round creates its form anew, so the old fields are given up first.
    Dispose_fields();
  }
}

TEST_F(FormInputTest, TheAcceptKeyIsComparedOnTheCodeAlone) {
  // 196 is F10's code and also the character 196 typed.
  for (const platform::BiosKey accept : {F10, Key('\xC4')}) {
    // Set_Accept_Key is not called here, so the accept key is the one the engine starts with.
    // F10's scan code 0x44 is 68, and 68 + 128 gives the 196 that is compared.
    std::string value;
    One_Field_Form(value, "*****");
    device_.Queue_Text("ab");
    Keys({accept});
    Run_Form(1);
    EXPECT_EQ(value, "ab");
    // The picture takes any of the characters typed here, yet character 196 is not added to the
    // text: the accept key is tested before the key is treated as typing.
    EXPECT_EQ(Form_Field(1).FieldText, "ab");
    Dispose_fields();
  }
}

TEST_F(FormInputTest, EscEndsWithoutStoringTheCurrentField) {
  std::string value = "old";
  One_Field_Form(value, "*****");
  device_.Queue_Text("er");
  Keys({Esc});
  Run_Form(1);
  EXPECT_EQ(value, "old");
  // The cursor starts after the loaded text, so "er" is appended to "old". Esc leaves the edit in
  // FieldText and the variable untouched.
  EXPECT_EQ(Form_Field(1).FieldText, "older");
}

TEST_F(FormInputTest, AltDEmptiesTheFieldAndItsVariableAtOnce) {
  std::string value = "keep";
  One_Field_Form(value, "******");
  Keys({AltD});
  Then([&] {
    // Checked while the form still runs: the variable is emptied by the key itself, not when the
    // field is left. The "new" typed afterwards is then dropped by Esc.
    EXPECT_EQ(value, "");
    EXPECT_EQ(Form_Field(1).FieldText, "");
    EXPECT_EQ(Form_Field(1).CursorCol, 10);
    device_.Queue_Text("new");
    Keys({Esc});
  });
  Run_Form(1);
  EXPECT_EQ(value, "");
  EXPECT_EQ(Form_Field(1).FieldText, "new");
}

TEST_F(FormInputTest, AltEAsksAndOnlyYesErasesEveryField) {
  std::vector<std::string> values = {"ABC", "123"};
  Column_Form(values, {"@@@@@", "#####"});
  Current_Form().PromptRow = 23;
  Keys({AltE});
  Then([&] {
    const std::string question = "Erase all entries!  Are you sure? (Y/N)";
    // The question has 39 characters, which leaves 41 blanks on an 80-column row: 20 in front and,
    // for the odd one, 21 behind.
    EXPECT_EQ(device_.Shown_Page().Row_Text(23), std::string(20, ' ') + question + std::string(21, ' '));
    EXPECT_EQ(device_.Shown_Page().At(1, 23).Attr, Attr(14, 4));
    EXPECT_EQ(device_.Beeps(), 1);
    Keys({Key('n')});
  });
  // After 'n' nothing may have changed, neither the variables nor the edited text nor the current
  // field.
  Then([&] {
    EXPECT_EQ(values[0], "ABC");
    EXPECT_EQ(values[1], "123");
    EXPECT_EQ(Form_Field(2).FieldText, "123");
    EXPECT_EQ(Current_Form().CurrentField, 2);
    EXPECT_EQ(Text(23), std::string(80, ' '));  // the prompt's cells came back
    Keys({AltE, Key('y')});
  });
  Then([&] {
    EXPECT_EQ(values[0], "");
    EXPECT_EQ(values[1], "");
    EXPECT_EQ(Form_Field(1).FieldText, "");
    EXPECT_EQ(Form_Field(2).FieldText, "");
    // The form was started in field 2, so this shows that erasing also takes the user back to the
    // first field.
    EXPECT_EQ(Current_Form().CurrentField, 1);
    EXPECT_EQ(Text(5, 10, 14), std::string(5, Pad));
    EXPECT_EQ(At(10, 5).Attr, Attr(15, 1));
    Keys({Esc});
  });
  Run_Form(2);
}

TEST_F(FormInputTest, TheLeftButtonMovesOnAndTheRightOneEndsOnlyWhenEscMay) {
  using Event = platform::HeadlessDevice::MouseEvent;
  device_.Set_Mouse_Present(true);
  Start();
  for (const bool escAllowed : {false, true}) {
    SCOPED_TRACE(escAllowed);
    const int beeps = device_.Beeps();
    std::vector<std::string> values = {"", ""};
    Column_Form(values, {"***", "***"});
    Current_Form().FormEscAllowed = escAllowed;
    Set_Accept_Key(13);
    Keys({Key('a')});
    // Mouse events and keys share one order here: 'a', left click, 'b', right click. The left
    // click stores "a" and enters field 2, so 'b' is typed there.
    device_.Queue_Mouse({Event::Down, platform::MouseLeft});
    device_.Queue_Mouse({Event::Up, platform::MouseLeft});
    device_.Queue_Key(Key('b'));
    device_.Queue_Mouse({Event::Down, platform::MouseRight});
    device_.Queue_Mouse({Event::Up, platform::MouseRight});
    // Where Esc is barred the right button just beeps and the form goes on waiting, so Enter, the
    // accept key, has to end it and stores "b". Where Esc is allowed the button ends the form and
    // "b" is not stored.
    if (!escAllowed) Keys({Enter});
    Run_Form(1);
    EXPECT_EQ(values[0], "a");
    EXPECT_EQ(Current_Form().CurrentField, 2);
    EXPECT_EQ(values[1], escAllowed ? "" : "b");
    EXPECT_EQ(device_.Beeps() - beeps, escAllowed ? 0 : 1);
    Dispose_fields();
  }
}

TEST_F(FormInputTest, AFilterOfDigitsLetsTheEditKeysThroughAndRefusedKeysAreSilent) {
  std::string value = "12";
  One_Field_Form(value, "#####");
  FormField& field = Form_Field(1);
  // Both sets are indexed by key code. A key outside AllowedKeys beeps, while a key in RefusedKeys
  // is dropped without a beep, even though '5' is in both sets.
  field.AllowedKeys.reset();
  for (char c = '0'; c <= '9'; ++c) field.AllowedKeys.set(static_cast<std::uint8_t>(c));
  field.RefusedKeys.reset();
  field.RefusedKeys.set('5');
  Keys({Home, End, Key('x')});  // Home and End are no edit keys
  Then([&] {
    EXPECT_EQ(device_.Beeps(), 3);
    // From "12" with the cursor at the end, Left goes onto the 2, '5' is dropped, '9' is inserted
    // to give "192", Right goes past the 2 and '7' makes "1927". Left, Right and Esc work although
    // they are not in AllowedKeys.
    Keys({Left, Key('5'), Key('9'), Right, Key('7'), Esc});
  });
  Run_Form(1);
  EXPECT_EQ(device_.Beeps(), 3);
  EXPECT_EQ(field.FieldText, "1927");
}

// One field of the picture holding Text, edited by Keys and left with Esc.
struct EditCase {
  const char* Name;
  const char* Picture;
  const char* Text;
  // Copied to the field's RightJustify. Such a field keeps the cursor on its last character, not
  // behind it: with "123", Del removes the 3 and Backspace the 2.
  bool Right;
  // Without the closing Esc, which the loop adds to every case.
  std::vector<platform::BiosKey> Keys;
  const char* Result;
  std::string Shown;  // empty: not compared
  // Beeps expected from this case alone, one for each key that is refused.
  int Beeps;
};

TEST_F(FormInputTest, EditingKeys) {
  const std::string pad(1, Pad);
  // In insert mode a full field refuses a key with a beep, but a field of one position replaces
  // its character. In overwrite mode the cursor stops on the last position: "ab" in "***" takes
  // 'c' to give "abc", then 'd' replaces the 'c'. Literals belong to the picture, so "123" in
  // "##/##" shows as 12/3 while the text stays "123".
  const EditCase cases[] = {
      {"insert in the middle", "*****", "ac", false, {Left, Key('b')}, "abc", "abc" + pad + pad, 0},
      {"a full field takes no more", "###", "123", false, {Key('4')}, "123", "", 1},
      {"a one-position field replaces", "#", "1", false, {Key('4')}, "4", "4", 0},
      {"backspace at the first position", "*****", "abc", false, {Home, Backspace}, "abc", "", 0},
      {"backspace in the middle", "*****", "abc", false, {Left, Backspace}, "ac", "", 0},
      {"del", "*****", "abc", false, {Home, Del, Del}, "c", "", 0},
      {"home and end", "*****", "abc", false, {Home, Key('x'), End, Key('y')}, "xabcy", "", 0},
      {"overwrite", "*****", "abc", false, {Ins, Home, Key('x'), Key('y')}, "xyc", "", 0},
      {"overwrite past the end stops at the picture", "***", "ab", false, {Ins, Key('c'), Key('d')}, "abd", "", 0},
      {"literals are skipped", "##/##", "", false, {Key('1'), Key('2'), Key('3')}, "123", "12/3" + pad, 0},
      {"# takes digits and number signs", "######", "", false,
       {Key('a'), Key('1'), Key('-'), Key('.'), Key('E'), Key('e'), Key(' ')}, "1-.Ee", "", 2},
      {"@ takes letters and a few signs", "@@@@@@@@", "", false,
       {Key('a'), Key('\x8E'), Key(' '), Key(','), Key('1'), Key(';'), Key('#')}, "a\x8E ,;", "", 2},
      {"right-justified entry", "###.##", "", true, {Key('1'), Key('2'), Key('3')}, "123", pad + pad + "1.23", 0},
      {"right-justified del", "###.##", "", true, {Key('1'), Key('2'), Key('3'), Del}, "12", pad + pad + pad + ".12",
       0},
      {"right-justified backspace", "###.##", "", true, {Key('1'), Key('2'), Key('3'), Backspace}, "13",
       pad + pad + pad + ".13", 0},
      {"right-justified overwrite in front", "####", "12", true, {Ins, Left, Left, Key('9')}, "912", pad + "912", 0},
      {"right-justified full field", "###", "123", true, {Home, Ins, Key('9')}, "923", "923", 0},
      {"right-justified insert into a full field", "###", "123", true, {Key('4')}, "123", "", 1},
      // Bound with a text longer than the field, whose replacing leaves the cursor past the text.
      {"overwrite adds nothing to a full field", "#", "12", true, {Key('5'), Ins, Key('6')}, "5", "5", 1},
      {"a picture of literals takes no key", "--", "", false, {Key('x')}, "", "--", 1},
      {"an unknown extended key beeps", "***", "", false, {Scan(0x3B)}, "", "", 1},
      {"control characters do nothing", "***", "", false, {Key('\x01')}, "", "", 0},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const int beeps = device_.Beeps();
    std::string value = c.Text;
    // Each case gets a new form, which starts in insert mode again, so an Ins pressed in one case
    // does not reach the next.
    One_Field_Form(value, c.Picture);
    Form_Field(1).RightJustify = c.Right;
    // Binding placed the cursor before RightJustify was set, so it has to be placed again for the
    // new alignment.
    Cursor_To_End(1);
    test_support::Queue_Keys(device_, c.Keys);
    Keys({Esc});
    Run_Form(1);
    EXPECT_EQ(Form_Field(1).FieldText, c.Result);
    if (!c.Shown.empty()) {
      // The field starts in column 10, so n characters end in column 9 + n: five of them fill
      // columns 10 to 14.
      EXPECT_EQ(Text(5, 10, 9 + static_cast<int>(c.Shown.size())), c.Shown);
    }
    EXPECT_EQ(device_.Beeps() - beeps, c.Beeps);
    Dispose_fields();
  }
}

TEST_F(FormInputTest, EraseOnFirstKeyEmptiesTheTextOnlyForAFirstTypedKey) {
  const struct {
    std::vector<platform::BiosKey> Keys;
    const char* Result;
  } cases[] = {
      {{Key('n'), Key('e'), Key('w')}, "new"},
      {{Left, Key('x')}, "olxd"},
  };
  // In the first case 'n' is the first key and wipes "old". In the second, Left comes first and
  // uses up the chance to erase, so 'x' is inserted in front of the 'd'.
  for (const auto& c : cases) {
    std::string value = "old";
    One_Field_Form(value, "*****");
    Form_Field(1).EraseOnFirstKey = true;
    test_support::Queue_Keys(device_, c.Keys);
    Keys({Esc});
    Run_Form(1);
    EXPECT_EQ(Form_Field(1).FieldText, c.Result);
    EXPECT_EQ(value, "old");  // Esc: the variable keeps its value
    Dispose_fields();
  }
}

TEST_F(FormInputTest, InsAndTheStartOfTheFormShowTheModeInTheCursor) {
  std::uint8_t col, row, normalTop, normalBottom, blockTop, blockBottom;
  // The two cursor shapes are taken from the console itself, so the test does not depend on their
  // scan lines. Turning the cursor off afterwards makes sure the form has to set the normal shape
  // on its own.
  console::Cursor_Normal();
  console::Get_Cursor(col, row, normalTop, normalBottom);
  console::Cursor_Block();
  console::Get_Cursor(col, row, blockTop, blockBottom);
  console::Cursor_Off();

  std::string value = "ab";
  One_Field_Form(value, "*****");
  Then([&] {
    std::uint8_t c, r, top, bottom;
    console::Get_Cursor(c, r, top, bottom);
    // The text starts in column 10 and has two characters, so the cursor waits behind them in
    // column 12.
    EXPECT_EQ(c, 12);
    EXPECT_EQ(r, 5);
    EXPECT_EQ(top, normalTop);
    EXPECT_EQ(bottom, normalBottom);
    Keys({Ins});
  });
  Then([&] {
    std::uint8_t c, r, top, bottom;
    console::Get_Cursor(c, r, top, bottom);
    EXPECT_EQ(top, blockTop);
    EXPECT_EQ(bottom, blockBottom);
    // The normal cursor stands for inserting and the block for overwriting.
    EXPECT_FALSE(Current_Form().FormInsert);
    Keys({Esc});
  });
  Run_Form(1);
}

TEST_F(FormInputTest, AutoAdvanceLeavesAFieldFilledByTyping) {
  for (const bool insert : {true, false}) {
    std::vector<std::string> values = {"", ""};
    Column_Form(values, {"##", "###"});
    Form_Field(1).AutoAdvance = true;
    // Run_Form keeps the mode set here. Inserting, '2' fills the two positions, the field is
    // stored and left, and '3' goes to field 2. Overwriting, '3' replaces the '2' in the last
    // position.
    Current_Form().FormInsert = insert;
    device_.Queue_Text("123");
    Keys({Esc});
    Run_Form(1);
    if (insert) {
      EXPECT_EQ(values[0], "12");
      EXPECT_EQ(Form_Field(2).FieldText, "3");
    } else {
      // Overwriting never advances: the last position takes the third key.
      EXPECT_EQ(Form_Field(1).FieldText, "13");
      EXPECT_EQ(Current_Form().CurrentField, 1);
    }
    Dispose_fields();
  }
}

TEST_F(FormInputTest, AFieldThatFailsItsCheckCannotBeLeft) {
  std::vector<std::string> values = {"", "b"};
  Column_Form(values, {"*****", "*****"});
  Form_Field(1).EmptyAllowed = false;
  Form_Field(1).NextField = 2;
  // Column_Form gave the last field 0 as its next. Now the two fields form a ring, so Tab cannot
  // end the form.
  Form_Field(2).NextField = 1;
  Set_Accept_Key(13);
  Keys({Tab, Down});
  Then([&] {
    EXPECT_EQ(Current_Form().CurrentField, 1);
    // One beep for each refused move. No key is spent on a prompt, or Down would not have been
    // counted as a second try.
    EXPECT_EQ(device_.Beeps(), 2);
    // Enter, the accept key here, fails the check and then moves by the key table, which
    // fails the check again.
    Keys({Enter});
  });
  Then([&] {
    EXPECT_EQ(Current_Form().CurrentField, 1);
    EXPECT_EQ(device_.Beeps(), 4);
    Keys({Key('a'), Tab});
  });
  Then([&] {
    EXPECT_EQ(Current_Form().CurrentField, 2);
    EXPECT_EQ(values[0], "a");
    // The field left behind goes back to the inactive colours and the entered one takes the active
    // ones.
    EXPECT_EQ(At(10, 5).Attr, Attr(1, 7));
    EXPECT_EQ(At(10, 6).Attr, Attr(15, 1));
    Keys({Key('c'), Enter});
  });
  Run_Form(1);
  EXPECT_EQ(values[1], "bc");
}

TEST_F(FormInputTest, MovesToFieldZeroOrAFieldThatDoesNotExistEndTheForm) {
  // The form has two fields, so 3 is the first number past the end and 255 the largest the type
  // can hold.
  for (const std::uint8_t next : {0, 3, 40, 255}) {
    SCOPED_TRACE(int(next));
    std::vector<std::string> values = {"", ""};
    Column_Form(values, {"*****", "*****"});
    Form_Field(1).NextField = next;  // set directly, past the checks of Add_Field
    Keys({Key('x'), Tab});
    Run_Form(1);
    EXPECT_EQ(values[0], "x");
    // A move to 0 leaves CurrentField on the field last used, while any other number is kept as it
    // is. After such an end CurrentField may name no field at all.
    EXPECT_EQ(Current_Form().CurrentField, next == 0 ? 1 : next);
    Dispose_fields();
  }
}

// What the hooks saw and what they do, for the hook tests.
std::vector<int> Entered;
// Shared with the hooks, which are plain functions and get no data of their own. Nothing resets
// these values between tests, so a test sets them before it runs its form.
std::uint8_t RedirectFrom = 0, RedirectTo = 0;

// The number is recorded before it is changed. A changed field is offered to the hook once more,
// so a redirect from 2 to 3 records 2, then 3.
void Record_And_Redirect(std::uint8_t& field, std::uint8_t&) {
  Entered.push_back(field);
  if (field == RedirectFrom) field = RedirectTo;
}
void Stay_In_Field(std::uint8_t& field, std::uint8_t&) { field = 0; }
void End_On_Field_Two(std::uint8_t& field, std::uint8_t& action) {
  if (field == 2) action = ActionShowAllAndEnd;
}
// A hook swallows a key by setting it to 0; the key is then neither typed nor compared with the
// accept key.
void X_Is_No_Key(std::uint8_t& key, std::uint8_t&, std::uint8_t&) {
  if (key == 'x') key = 0;
}
void Keys_Of_Hook(std::uint8_t& key, std::uint8_t& field, std::uint8_t& action) {
  if (key == 'q') action = ActionShowAllAndEnd;
  // Clearing the key as well keeps the '>' from being typed into the field the user is moved to.
  if (key == '>') {
    field = 2;
    key = 0;
  }
  if (key == 'r') {
    action = ActionReloadField;
    key = 0;
  }
}

TEST_F(FormInputTest, HooksRedirectKeepAndEnd) {
  std::vector<std::string> values = {"", "", ""};

  // The enter hook sends the user on from field 2 to field 3, also at the start.
  Entered.clear();
  RedirectFrom = 2;
  RedirectTo = 3;
  Column_Form(values, {"***", "***", "***"});
  Current_Form().EnterFieldHook = Record_And_Redirect;
  Then([&] {
    EXPECT_EQ(Entered, (std::vector<int>{2, 3}));
    EXPECT_EQ(Current_Form().CurrentField, 3);
    EXPECT_EQ(At(10, 7).Attr, Attr(15, 1));
    Keys({ShiftTab, Key('z'), Esc});
  });
  Run_Form(2);
  // ShiftTab goes from field 3 to its neighbour 2, and the hook sends the user straight on to 3
  // again, which adds the second pair.
  EXPECT_EQ(Entered, (std::vector<int>{2, 3, 2, 3}));
  EXPECT_EQ(Form_Field(3).FieldText, "z");
  Dispose_fields();

  // An enter hook that names a field that does not exist ends the form there, after the
  // hook saw that number too.
  Entered.clear();
  RedirectTo = 9;
  Column_Form(values, {"***", "***", "***"});
  Current_Form().EnterFieldHook = Record_And_Redirect;
  // No Esc is needed: Tab leads to field 2, the hook turns that into 9, and the form ends because
  // there is no field 9.
  Keys({Key('a'), Tab});
  Run_Form(1);
  EXPECT_EQ(Entered, (std::vector<int>{1, 2, 9}));
  EXPECT_EQ(Current_Form().CurrentField, 9);
  EXPECT_EQ(values[0], "a");
  Dispose_fields();

  // A leave hook returning field 0 keeps the user in the field, after storing it.
  values = {"", "", ""};
  Column_Form(values, {"***", "***", "***"});
  Current_Form().LeaveFieldHook = Stay_In_Field;
  Keys({Key('b'), Tab});
  Then([&] {
    EXPECT_EQ(Current_Form().CurrentField, 1);
    EXPECT_EQ(values[0], "b");
    Keys({Esc});
  });
  Run_Form(1);
  Dispose_fields();

  // The key hook moves the user, reloads the field and ends the form with every field shown
  // again from its variable.
  values = {"one", "two", ""};
  Column_Form(values, {"*****", "*****", "*****"});
  Current_Form().FormKeyHook = Keys_Of_Hook;
  // '>' moves to field 2, 'x' makes its text "twox", and 'r' loads "two" from the variable again.
  // In the next step 'y' makes "twoy", and 'q' ends the form with the variable's text shown
  // instead of the edit.
  Keys({Key('>'), Key('x'), Key('r')});
  Then([&] {
    EXPECT_EQ(Current_Form().CurrentField, 2);
    EXPECT_EQ(Form_Field(2).FieldText, "two");
    Keys({Key('y'), Key('q')});
  });
  Run_Form(1);
  EXPECT_EQ(Form_Field(2).FieldText, "two");
  EXPECT_EQ(Text(6, 10, 14), std::string("two") + Pad + Pad);
  EXPECT_EQ(values[1], "two");
}

TEST_F(FormInputTest, TheEnterHookMayTurnAFieldThatDoesNotExistIntoOneThatDoes) {
  std::vector<std::string> values = {"", "", ""};
  Entered.clear();
  RedirectFrom = 9;
  RedirectTo = 3;
  Column_Form(values, {"***", "***", "***"});
  Form_Field(1).NextField = 9;  // set directly, past the checks of Add_Field
  Current_Form().EnterFieldHook = Record_And_Redirect;
  Keys({Key('a'), Tab, Key('z'), Esc});
  Run_Form(1);
  // The hook sees 9 before the engine decides whether the field exists, so the form goes on in
  // field 3.
  EXPECT_EQ(Entered, (std::vector<int>{1, 9, 3}));
  EXPECT_EQ(Current_Form().CurrentField, 3);
  EXPECT_EQ(Form_Field(3).FieldText, "z");
}

TEST_F(FormInputTest, AFieldWhoseEnterHookEndsTheFormIsNotShownAsEntered) {
  std::vector<std::string> values = {"", ""};
  Column_Form(values, {"***", "***"});
  FormField& second = Form_Field(2);
  second.MessageText = "Hint";
  second.MessageX = 0;  // centred when it is first shown
  second.MessageY = 20;
  Current_Form().EnterFieldHook = End_On_Field_Two;
  Keys({Key('a'), Tab});
  Run_Form(1);
  EXPECT_EQ(values[0], "a");
  EXPECT_EQ(Current_Form().CurrentField, 2);
  // Showing the message would have replaced the 0 by a centred column, so a 0 left here proves
  // that the hook's action was obeyed before the field was shown.
  EXPECT_EQ(second.MessageX, 0) << "the message was shown";
}

TEST_F(FormInputTest, AKeyAHookTurnedIntoNoKeyNeverAccepts) {
  std::string value = "old";
  One_Field_Form(value, "*****");
  Set_Accept_Key(0);
  Current_Form().FormKeyHook = X_Is_No_Key;
  Keys({Key('a'), Key('x'), Esc});
  Run_Form(1);
  // Had the 0 matched the accept key of 0, the form would have stored "olda" here. The 'a' is
  // typed, the 'x' vanishes, and Esc ends the form.
  EXPECT_EQ(value, "old");
  EXPECT_EQ(Form_Field(1).FieldText, "olda");
}

}  // namespace
}  // namespace ui
