/*
 * Checks the form engine through its global state and a headless screen supplied by the fixture. A
 * form is built in a set order: Create_Fields allocates the table and field records, Add_Field
 * links and places a field, and Bind_String_Field attaches a variable and a picture; only then can
 * fields be shown, checked, stored or given messages. Dispose_fields ends the form and resets the
 * table for the next one. Misuse ends the process, so those cases run as death tests and are
 * judged by their exit code and stderr, while the other tests read the engine's records and the
 * screen cells directly.
 */
#include "ui/form_engine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "console/screen_areas.h"
#include "platform/free_memory.h"
#include "tests/ui/form_fixture.h"
#include "ui/framework.h"

namespace ui {
namespace {

// Same value as the 250 that FormPadChar starts with. Where char is signed this constant is
// negative, so comparing it directly with 250 would fail.
const char Pad = '\xFA';

using FormEngineTest = FormTest;

// Set by the death tests' end procedure, which reports what the user saw while the program
// waited for the key.
platform::HeadlessDevice* ErrorDevice = nullptr;

// Runs in the death test's child process and writes to stderr because that is the stream
// EXPECT_EXIT matches. The word after "key" tells whether the queued character had already been
// consumed at this point.
void Report_Error_Screen() {
  const platform::TextPage& shown = ErrorDevice->Shown_Page();
  std::string row = shown.Row_Text(12);
  // On a blank row find_last_not_of returns npos, and adding 1 wraps to 0, so the whole row is
  // erased and the report shows empty brackets.
  row.erase(row.find_last_not_of(' ') + 1);
  std::fprintf(stderr, "[%s] attr %d, key %s\n", row.c_str(), shown.At(1, 12).Attr,
               ErrorDevice->Script_Empty() ? "read" : "left");
}

TEST_F(FormEngineTest, MisuseShowsItsTextOnRowTwelveAndEndsWithCodeTen) {
  const struct {
    const char* Name;
    std::function<void()> Run;
    const char* Text;
  } cases[] = {
      {"no fields", [] { Create_Fields(0); },
       "Error 1: Invalid value of 0 in Create_Fields with a MaxInputFields of 40"},
      {"too many fields", [] { Create_Fields(41); },
       "Error 1: Invalid value of 41 in Create_Fields with a MaxInputFields of 40"},
      {"table memory",
       [] {
         // One byte less than the table needs, which the message reports as 195 against 196.
         platform::Set_Free_Memory_For_Test(FormTableBytes - 1);
         Create_Fields(1);
       },
       "Error 2 : Insufficient Memory on Heap. Available 195. Required 196"},
      {"field memory",
       [] {
         // The table fits; the second field record does not.
         platform::Set_Free_Memory_Sequence_For_Test({FormTableBytes, FormFieldBytes, FormFieldBytes - 1});
         // One field takes two records, because record 0 is allocated as well. The three values
         // therefore answer for the table, record 0 and record 1, and the last is one byte short:
         // 341 against 342.
         Create_Fields(1);
       },
       "Error 2 : Insufficient Memory on Heap. Available 341. Required 342"},
      {"field before Create_Fields",
       [] {
         // The table has to exist here, so that the absent fields are what gets reported and not
         // the absent table of Error 14.
         Create_Tables(1);
         Add_Field(1, 1, 1, 1, 1, 1, 1);
       },
       "Error 3 : Field operation not allowed before before Create_Fields"},
      {"form before Create_Fields",
       [] {
         Create_Tables(1);
         Run_Form(1);
       },
       "Error 3 : Field operation not allowed before before Create_Fields"},
      {"field 0",
       [] {
         std::string s;
         Create_Fields(2);
         // Record 0 exists once Create_Fields has run, but field IDs start at 1, so it cannot be
         // bound.
         Bind_String_Field(0, s, "***");
       },
       "Error 4 : Field ID: 0 out of range"},
      {"field above the count",
       [] {
         std::string s;
         Create_Fields(2);
         Bind_String_Field(3, s, "***");
       },
       "Error 4 : Field ID: 3 out of range"},
      {"column 0",
       [] {
         Create_Fields(2);
         Add_Field(2, 1, 1, 1, 1, 0, 5);
       },
       "Error 6 : Invalid X or Y value defined in Add_Field ID: 2"},
      {"column 81",
       [] {
         Create_Fields(1);
         Add_Field(1, 1, 1, 1, 1, 81, 5);
       },
       "Error 6 : Invalid X or Y value defined in Add_Field ID: 1"},
      {"row below the screen",
       [] {
         Create_Fields(1);
         // The sum has type int, hence the cast. The last row itself is accepted, as the neighbour
         // test below shows.
         Add_Field(1, 1, 1, 1, 1, 1, static_cast<std::uint8_t>(console::ScreenRows + 1));
       },
       "Error 6 : Invalid X or Y value defined in Add_Field ID: 1"},
      {"second Dispose_fields",
       [] {
         Create_Fields(1);
         Dispose_fields();
         Dispose_fields();
       },
       "Error 10 : Cannot Dispose_fields, no fields exist"},
      {"accept key before tables", [] { Set_Accept_Key(13); }, "Error 14 : call Create_Tables or Create_Fields first"},
      {"colours before tables", [] { Set_Form_Colors(1, 2, 3, 4, 5, 6); },
       "Error 14 : call Create_Tables or Create_Fields first"},
      {"table count outside 1..10",
       [] {
         // An out-of-range count does not end the program here. It leaves no tables behind, so the
         // error appears at the next call that needs one.
         Create_Tables(11);
         Set_Accept_Key(13);
       },
       "Error 14 : call Create_Tables or Create_Fields first"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string text = c.Text;
    // The statement runs in a child process, so tables made by one case never reach the next. The
    // expected text is used as a regular expression, so a new message containing parentheses or
    // similar characters would need escaping. The anchors leave no room for other stderr output,
    // and the order of the two lines requires the end procedure to run before the program prints
    // its own message. "key left" requires the queued 'x' to be still unread at that moment.
    EXPECT_EXIT(
        {
          ErrorDevice = &device_;
          Set_End_Procedure(Report_Error_Screen);
          device_.Queue_Char('x');
          c.Run();
        },
        ::testing::ExitedWithCode(10), "^\\[" + text + "\\] attr 112, key left\ngivromgr: " + text + "\n$");
  }
}

// Create_Tables is not called first, so Create_Fields has to supply table 1 itself. Tables are
// counted from 1, and three fields give four records, 0 to 3.
TEST_F(FormEngineTest, CreateFieldsMakesTheOneTableItNeeds) {
  Create_Fields(3);
  EXPECT_TRUE(TablesCreated);
  EXPECT_EQ(TableCount, 1);
  ASSERT_TRUE(Tables[1]);
  for (std::size_t i = 2; i <= MaxTables; ++i) EXPECT_FALSE(Tables[i]) << i;
  EXPECT_EQ(Current_Form().FieldCount, 3);
  EXPECT_TRUE(Current_Form().FieldsCreated);
  for (std::size_t i = 0; i <= 3; ++i) EXPECT_TRUE(Current_Form().Fields[i]) << i;
  EXPECT_FALSE(Current_Form().Fields[4]);
}

TEST_F(FormEngineTest, AddFieldKeepsNeighboursAboveTheCountAndTheLastRow) {
  Create_Fields(3);
  Add_Field(1, 2, 3, 1, 2, 5, 5);
  // With three fields, up 4 and previous 200 are above the count, so the 2 and 1 from the first
  // call stay. Down 0 is accepted and replaces 3, and next 3 equals the count, so it is taken.
  // Column 80 and the last row are the furthest valid position.
  Add_Field(1, 4, 0, 200, 3, 80, console::ScreenRows);
  const FormField& field = Form_Field(1);
  EXPECT_EQ(field.UpField, 2);
  EXPECT_EQ(field.DownField, 0);
  EXPECT_EQ(field.PrevField, 1);
  EXPECT_EQ(field.NextField, 3);
  EXPECT_EQ(field.FieldX, 80);
  EXPECT_EQ(field.FieldY, console::ScreenRows);
}

TEST_F(FormEngineTest, BindingTakesEightyCharactersAndShowsThePictureOnly) {
  std::string value;
  for (int i = 0; i < 100; ++i) value += static_cast<char>('A' + i % 26);
  Create_Fields(1);
  Add_Field(1, 1, 1, 1, 1, 3, 7);
  // The picture is 95 characters and the value 100; both are cut to 80.
  Bind_String_Field(1, value, std::string(35, '!') + std::string(60, '!'));
  const FormField& field = Form_Field(1);
  EXPECT_EQ(field.FieldText, value.substr(0, 80));
  EXPECT_EQ(field.Picture.size(), 80u);
  EXPECT_EQ(field.InputLength, 80);
  EXPECT_EQ(field.Kind, KindText);
  EXPECT_TRUE(field.DefaultsApplied);
  EXPECT_TRUE(field.EmptyAllowed);
  EXPECT_EQ(field.AllowedKeys, No_Key_Filter());

  // A shorter picture limits what is drawn, not the variable. From column 3, 35 placeholders end
  // at column 37, so 38 and 39 must stay blank.
  Bind_String_Field(1, value, std::string(35, '!'));
  Show_All_Fields();
  EXPECT_EQ(Text(7, 3, 37), value.substr(0, 35));
  EXPECT_EQ(Text(7, 38, 39), "  ");
  EXPECT_EQ(At(3, 7).Attr, Attr(1, 7));
  EXPECT_EQ(Form_Field(1).CursorCol, 37);  // on the last placeholder
}

// Literals in the picture stay in place and only placeholders take text. Left-justified "1231"
// fills four of the six in "##/##/##" and leaves the last two padded. Right-justified text fills
// from the end, so "123" becomes 1/23 behind three pads, and "1234" in three placeholders loses
// its first character.
TEST_F(FormEngineTest, MergedTextAndCursorAtTheEnd) {
  const struct {
    const char* Picture;
    const char* Text;
    bool Right;
    std::string Merged;
    int CursorPosition;  // in the picture; 0 is the column before the field
    // Counts characters of the text, not picture columns. Left-justified, it is the next character
    // to type, capped at the number of placeholders: "1231" gives 5, at picture position 7, and a
    // full "123456" stays at 6. Right-justified, it equals the text length while the cursor rests
    // on the last placeholder.
    int CursorIndex;
  } cases[] = {
      {"!!!", "AB", false, std::string("AB") + Pad, 3, 3},
      {"##/##/##", "", false, std::string(2, Pad) + "/" + std::string(2, Pad) + "/" + std::string(2, Pad), 1, 1},
      {"##/##/##", "1231", false, "12/31/" + std::string(2, Pad), 7, 5},
      {"##/##/##", "123456", false, "12/34/56", 8, 6},
      {"##/##/##", "123", true, std::string(2, Pad) + "/" + Pad + "1/23", 8, 3},
      {"(###)", "", true, std::string("(") + std::string(3, Pad) + ")", 4, 0},
      {"(###)", "1234", true, "(234)", 4, 4},
      {"###.", "12345", false, "123.", 3, 3},
      {"abc", "x", false, "abc", 0, 0},
      {"", "x", true, "", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Picture) + " / " + c.Text);
    std::string value = c.Text;
    Create_Fields(1);
    Add_Field(1, 1, 1, 1, 1, 10, 3);
    Form_Field(1).RightJustify = c.Right;  // the options stay when a field is bound again
    // Marks the defaults as already applied, so the binding below keeps the RightJustify just set.
    Form_Field(1).DefaultsApplied = true;
    Bind_String_Field(1, value, c.Picture);
    EXPECT_EQ(Merge_Field(Form_Field(1), Current_Form().FormPadChar), c.Merged);
    // The field starts at column 10, so picture position 1 is column 10 and position 0 is column
    // 9.
    EXPECT_EQ(Form_Field(1).CursorCol, 9 + c.CursorPosition);
    EXPECT_EQ(Form_Field(1).CursorIndex, c.CursorIndex);
    Dispose_fields();
  }
}

// Check_Field returns 0 to accept and 1 to reject, and only Store_Field is expected to change the
// variable. An empty text is rejected only when EmptyAllowed is off, and switching the beep off
// silences the rejection without changing its result.
TEST_F(FormEngineTest, TextCheckAndStore) {
  std::string value = "old";
  One_Field_Form(value, "*****");
  FormField& field = Form_Field(1);
  field.FieldText.clear();
  EXPECT_EQ(Check_Field(1), 0);
  Store_Field(1);
  EXPECT_EQ(value, "");
  EXPECT_EQ(device_.Beeps(), 0);

  field.EmptyAllowed = false;
  EXPECT_EQ(Check_Field(1), 1);
  EXPECT_EQ(device_.Beeps(), 1);
  Current_Form().FormBeepOn = false;
  EXPECT_EQ(Check_Field(1), 1);
  EXPECT_EQ(device_.Beeps(), 1);

  field.FieldText = "new";
  EXPECT_EQ(Check_Field(1), 0);
  Store_Field(1);
  EXPECT_EQ(value, "new");
}

TEST_F(FormEngineTest, ShowAllFieldsReloadsEveryFieldFromItsVariable) {
  std::string a = "one", b = "two";
  Create_Fields(2);
  Add_Field(1, 2, 2, 2, 2, 5, 3);
  Add_Field(2, 1, 1, 1, 1, 5, 4);
  Bind_String_Field(1, a, "@@@@@");
  Bind_String_Field(2, b, "@@@@@");
  Set_Form_Colors(15, 0, 3, 1, 14, 0);
  a = "first";
  // Typed text that was never stored is lost, because Show_All_Fields reloads from the bound
  // variable.
  Form_Field(2).FieldText = "typed";
  Show_All_Fields();
  EXPECT_TRUE(Current_Form().FieldsShown);
  EXPECT_EQ(Text(3, 5, 9), "first");
  EXPECT_EQ(Text(4, 5, 9), std::string("two") + Pad + Pad);
  EXPECT_EQ(Form_Field(2).FieldText, "two");
  EXPECT_EQ(Form_Field(1).CursorCol, 9);
  // At takes column then row, while Text takes the row first. A shown field has the inactive
  // colours until Draw_Field_Active repaints it.
  EXPECT_EQ(At(5, 4).Attr, Attr(3, 1));
  Draw_Field_Active(2);
  EXPECT_EQ(At(5, 4).Attr, Attr(15, 0));
}

TEST_F(FormEngineTest, MessageCentredWhileTheFieldIsEditedThenTheCellsComeBack) {
  std::string s;
  Paint_Pattern();
  // Taken before the form is built, so the final comparison also fails if creating or binding the
  // field draws anything.
  const auto before = Snapshot();
  One_Field_Form(s, "***");
  FormField& field = Form_Field(1);
  field.MessageText = "Type a name";
  field.MessageX = 0;
  field.MessageY = 20;
  Show_Field_Message(1);
  // Column 0 asks for centring, and the computed column is written back. The 11 characters leave
  // 69 of 80 columns, and half of that rounded down is 34.
  EXPECT_EQ(field.MessageX, 34);
  EXPECT_EQ(Text(20, 34, 44), "Type a name");
  EXPECT_EQ(At(34, 20).Attr, Attr(14, 4));
  Hide_Field_Message(1);
  EXPECT_TRUE(Same_Cells(before, Snapshot()));
}

TEST_F(FormEngineTest, MessagesOfAnyLengthPutBackEveryCellTheyCovered) {
  std::string a, b;
  Paint_Pattern();
  const auto before = Snapshot();
  Create_Fields(2);
  Add_Field(1, 2, 2, 2, 2, 1, 1);
  Add_Field(2, 1, 1, 1, 1, 1, 2);
  Bind_String_Field(1, a, "***");
  Bind_String_Field(2, b, "***");
  FormField& wide = Form_Field(1);
  wide.MessageText = std::string(80, 'w');
  wide.MessageX = 0;
  wide.MessageY = 20;
  FormField& late = Form_Field(2);
  late.MessageText = "A hint that runs past the edge";
  late.MessageX = 70;
  late.MessageY = 21;

  Show_Field_Message(1);
  EXPECT_EQ(wide.MessageX, 1);  // centring an 80-character message leaves no room beside it
  EXPECT_EQ(Text(20), std::string(80, 'w'));
  Show_Field_Message(2);  // the first one still showing
  // From column 70 only 11 of the 30 characters fit, and the rest must not wrap onto the next row.
  EXPECT_EQ(Text(21, 70, 80), "A hint that");
  // Only the second message is hidden explicitly, yet the cells under the first must be back too.
  Hide_Field_Message(2);
  EXPECT_TRUE(Same_Cells(before, Snapshot()));
}

// These hooks serve as addresses that differ from the table's start hooks; the test compares
// pointers, not what the hooks do.
void Custom_Field_Hook(std::uint8_t&, std::uint8_t& action) { action = 99; }
void Custom_Key_Hook(std::uint8_t&, std::uint8_t&, std::uint8_t&) {}
void Custom_Insert_Hook(bool) {}

TEST_F(FormEngineTest, DisposeFieldsGivesTheTableItsStartValues) {
  std::string s;
  Create_Fields(2);
  FormTable& table = Current_Form();
  // The start hooks are captured from a new table instead of being named, so the later comparisons
  // hold whichever functions the engine installs.
  const FieldHook leaveHook = table.LeaveFieldHook;
  const FieldHook enterHook = table.EnterFieldHook;
  const FormKeyHookProc keyHook = table.FormKeyHook;
  const InsertModeHookProc insertHook = table.InsertModeHook;
  ASSERT_NE(leaveHook, nullptr);
  ASSERT_NE(keyHook, nullptr);
  ASSERT_NE(insertHook, nullptr);

  Add_Field(1, 1, 1, 1, 1, 1, 1);
  Add_Field(2, 1, 1, 1, 1, 1, 2);
  Bind_String_Field(1, s, "***");
  Bind_String_Field(2, s, "***");
  // The settings from here on differ from their start values, so a value that Dispose_fields
  // forgot to reset would show up below. A setting added to the table needs the same treatment.
  Set_Form_Colors(1, 2, 3, 4, 5, 6);
  Set_Accept_Key(13);
  table.FormEscAllowed = false;
  table.FormBeepOn = false;
  table.FormPadChar = '_';
  table.PromptRow = 25;
  table.FormInsert = false;
  table.CurrentField = 2;
  table.LeaveFieldHook = Custom_Field_Hook;
  table.EnterFieldHook = Custom_Field_Hook;
  table.FormKeyHook = Custom_Key_Hook;
  table.InsertModeHook = Custom_Insert_Hook;
  Show_All_Fields();

  Dispose_fields();
  EXPECT_EQ(&Current_Form(), &table);  // the record itself stays
  for (const auto& field : table.Fields) EXPECT_FALSE(field);
  EXPECT_EQ(table.ActiveFore, 15);
  EXPECT_EQ(table.ActiveBack, 1);
  EXPECT_EQ(table.InactiveFore, 1);
  EXPECT_EQ(table.InactiveBack, 7);
  EXPECT_EQ(table.MessageFore, 14);
  EXPECT_EQ(table.MessageBack, 4);
  // Back to the MaxInputFields limit of 40, not to 0, so FieldsCreated is what tells whether
  // fields exist.
  EXPECT_EQ(table.FieldCount, 40);
  EXPECT_EQ(table.CurrentField, 1);
  EXPECT_TRUE(table.FormEscAllowed);
  EXPECT_FALSE(table.FieldsCreated);
  EXPECT_FALSE(table.FieldsShown);
  EXPECT_TRUE(table.FormBeepOn);
  EXPECT_EQ(table.FormPadChar, 250);
  EXPECT_EQ(table.PromptRow, 24);
  EXPECT_TRUE(table.FormInsert);
  EXPECT_EQ(table.AcceptKey, 196);
  EXPECT_EQ(table.LeaveFieldHook, leaveHook);
  EXPECT_EQ(table.EnterFieldHook, enterHook);
  EXPECT_EQ(table.FormKeyHook, keyHook);
  EXPECT_EQ(table.InsertModeHook, insertHook);

  Create_Fields(1);  // ready for the next form
  // Read through the reference taken before disposal, which shows that the new form reuses the
  // same table record.
  EXPECT_EQ(table.FieldCount, 1);
}

}  // namespace
}  // namespace ui
