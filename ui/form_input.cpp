// The form's input loop: one key at a time, through the current field's picture, until the
// accept key, Esc, a move to field 0 or a hook ends the form.
#include <algorithm>
#include <initializer_list>
#include <string>

#include "console/keyboard.h"
#include "console/screen_areas.h"
#include "console/string_utilities.h"
#include "ui/form_engine.h"

namespace ui {
namespace {

constexpr const char* EraseQuestion = "Erase all entries!  Are you sure? (Y/N)";

FormKeySet Key_Set(std::initializer_list<std::uint8_t> keys) {
  FormKeySet set;
  for (std::uint8_t key : keys) set.set(key);
  return set;
}

// Keys that pass any AllowedKeys filter, so a filtered field can still be edited and left.
const FormKeySet FormEditKeys =
    Key_Set({console::KeyBackspace, console::KeyTab, console::KeyEnter, console::KeyEsc, console::KeyShiftTab,
             console::KeyAltE, console::KeyAltD, console::KeyUp, console::KeyLeft, console::KeyRight,
             console::KeyDown, console::KeyIns, console::KeyDel, console::KeyCtrlLeft, console::KeyCtrlRight});

// Letters of code page 437 that "@" takes besides A-Z and a-z: u, a, A, o, O, U umlaut, sharp s.
const FormKeySet FormLetters = Key_Set({129, 132, 142, 148, 153, 154, 225});

// Set by the keys and hook actions that end the form; read by the loop.
bool FormEnded = false;

bool Filters(const FormKeySet& set) { return set != No_Key_Filter(); }

bool Valid_Field(std::uint8_t id) {
  const FormTable& table = Current_Form();
  return id >= 1 && id <= table.FieldCount && table.Fields[id];
}

FormField& Current_Field() { return Form_Field(Current_Form().CurrentField); }

void Place_Cursor(const FormField& field) { console::Goto_XY(field.CursorCol, field.FieldY); }

// The picture character at a screen column of the field, or 0 outside the picture.
char Picture_At(const FormField& field, int col) {
  const int position = col - field.FieldX + 1;
  if (position < 1 || position > static_cast<int>(field.Picture.size())) return 0;
  return field.Picture[static_cast<std::size_t>(position - 1)];
}

// The nearest placeholder column in Step's direction, or 0 when there is none.
int Next_Placeholder_Column(const FormField& field, int step) {
  for (int col = field.CursorCol + step;; col += step) {
    const int position = col - field.FieldX + 1;
    if (position < 1 || position > static_cast<int>(field.Picture.size())) return 0;
    if (Is_Placeholder(Picture_At(field, col))) return col;
  }
}

// Text edits at a 1-based index that may lie past the end of the text.
void Insert_At(std::string& text, int index, char c) {
  const std::size_t at = index < 1 ? 0 : std::min(text.size(), static_cast<std::size_t>(index - 1));
  text.insert(at, 1, c);
}
void Delete_At(std::string& text, int index) {
  if (index >= 1 && static_cast<std::size_t>(index) <= text.size()) text.erase(static_cast<std::size_t>(index - 1), 1);
}

void Cursor_Right(FormField& field) {
  const int length = static_cast<int>(field.FieldText.size());
  const bool room = field.RightJustify ? field.CursorIndex < length : field.CursorIndex <= length;
  if (!room || field.CursorIndex >= field.InputLength) return;
  // Index and column move together or not at all, so the cursor always stands on a placeholder.
  const int col = Next_Placeholder_Column(field, 1);
  if (col == 0) return;
  ++field.CursorIndex;
  field.CursorCol = static_cast<std::uint8_t>(col);
}

void Cursor_Left(FormField& field) {
  const bool room = field.CursorIndex > 1 || (field.RightJustify && field.CursorIndex > 0 &&
                                              field.FieldText.size() != field.InputLength);
  if (!room) return;
  const int col = Next_Placeholder_Column(field, -1);
  if (col == 0) return;
  --field.CursorIndex;
  field.CursorCol = static_cast<std::uint8_t>(col);
}

void Cursor_Home(FormField& field) {
  for (;;) {
    const std::uint8_t before = field.CursorCol;
    Cursor_Left(field);
    if (field.CursorCol == before) return;
  }
}

void Delete_Key(FormField& field) {
  if (field.CursorIndex == 0) return;
  Delete_At(field.FieldText, field.CursorIndex);
  if (field.RightJustify) --field.CursorIndex;
}

void Backspace_Key(FormField& field) {
  if (field.CursorIndex <= 1) return;
  if (field.RightJustify) {
    Delete_At(field.FieldText, field.CursorIndex - 1);
    --field.CursorIndex;
  } else {
    const std::uint8_t before = field.CursorIndex;
    Cursor_Left(field);
    if (field.CursorIndex != before) Delete_At(field.FieldText, field.CursorIndex);
  }
}

void Clear_Field(std::uint8_t id) {
  Form_Field(id).FieldText.clear();
  Store_Field(id);
  Cursor_To_End(id);
}

void Put_Key(FormField& field, std::uint8_t key) {
  const char c = static_cast<char>(key);
  std::string& text = field.FieldText;
  const bool room = text.size() < field.InputLength;
  if (Current_Form().FormInsert) {
    if (room) {
      if (field.RightJustify) {
        ++field.CursorIndex;
        Insert_At(text, field.CursorIndex, c);
      } else {
        Insert_At(text, field.CursorIndex, c);
        Cursor_Right(field);
      }
    } else if (field.InputLength == 1) {
      text.assign(1, c);
    } else {
      Form_Beep();
    }
    return;
  }
  // Overwriting in the text replaces; a key that would add a character needs room for it,
  // so the text never grows past its placeholders.
  const bool replaces = field.CursorIndex >= 1 && field.CursorIndex <= text.size();
  if (!replaces && !room) {
    Form_Beep();
    return;
  }
  if (field.RightJustify && field.CursorIndex == 0) {
    text.insert(text.begin(), c);
    field.CursorIndex = 1;
    return;
  }
  Delete_At(text, field.CursorIndex);
  Insert_At(text, field.CursorIndex, c);
  Cursor_Right(field);
}

bool Taken_By(char picture, std::uint8_t key) {
  switch (picture) {
    case '#':
      return (key >= '0' && key <= '9') || key == '-' || key == '.' || key == 'E' || key == 'e';
    case '@':
      return (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z') || FormLetters.test(key) || key == ' ' ||
             key == ',' || key == '.' || key == ':' || key == ';';
    case '*':
    case '!':
      return true;
    default:
      return false;
  }
}

void Character_Entry(FormField& field, std::uint8_t key) {
  const char picture = Picture_At(field, field.CursorCol);
  if (picture == '!' && key >= 'a' && key <= 'z') key = static_cast<std::uint8_t>(key - 'a' + 'A');
  if (Filters(field.AllowedKeys) && !field.AllowedKeys.test(key)) return;
  if (Filters(field.RefusedKeys) && field.RefusedKeys.test(key)) return;
  if (!Taken_By(picture, key)) {
    Form_Beep();
    return;
  }
  if (FormFirstKey) {
    // Only the text: the variable keeps its value until the field is left, so Esc still
    // gives it back untouched.
    if (field.EraseOnFirstKey) {
      field.FieldText.clear();
      Cursor_To_End(Current_Form().CurrentField);
    }
    FormFirstKey = false;
  }
  Put_Key(field, key);
}

void Erase_All_Fields() {
  FormTable& table = Current_Form();
  Form_Beep();
  std::uint8_t answer = 0;
  console::Prompt_Wait(1, table.PromptRow, table.MessageFore, table.MessageBack,
                       console::Fit_Center(EraseQuestion, console::ScreenColumns, ' '), answer);
  if (answer != 'Y' && answer != 'y') return;
  for (std::uint8_t id = 1; id <= table.FieldCount; ++id) {
    if (table.Fields[id]) Clear_Field(id);
  }
  Show_All_Fields();
  table.CurrentField = 1;
}

void Do_Action(std::uint8_t action) {
  FormTable& table = Current_Form();
  switch (action) {
    case ActionReloadField:
      if (Valid_Field(table.CurrentField)) {
        FormField& field = Current_Field();
        field.FieldText = Load_Field_Text(table.CurrentField);
        Cursor_To_End(table.CurrentField);
        Draw_Field_Inactive(table.CurrentField);
      }
      break;
    case ActionShowAll:
      Show_All_Fields();
      break;
    case ActionShowAllAndEnd:
      Show_All_Fields();
      FormEnded = true;
      break;
    default:
      break;
  }
}

// Enters field E and whatever fields the enter hook sends on to; the hook sees every number,
// so it may turn one that does not exist into one that does. Settling on a field that does
// not exist ends the form there, the number left current and nothing drawn: no key could be
// taken for it.
void Enter_Fields(std::uint8_t e) {
  FormTable& table = Current_Form();
  do {
    table.CurrentField = e;
    std::uint8_t action = 0;
    if (table.EnterFieldHook) table.EnterFieldHook(e, action);
    Do_Action(action);
    if (FormEnded) return;
  } while (e != table.CurrentField);
  if (!Valid_Field(table.CurrentField)) FormEnded = true;
}

void Show_Current_Field() {
  FormTable& table = Current_Form();
  if (!Valid_Field(table.CurrentField)) return;
  Draw_Field_Active(table.CurrentField);
  if (Has_Message(Current_Field())) Show_Field_Message(table.CurrentField);
  Place_Cursor(Current_Field());
}

void Extended_Key(std::uint8_t key) {
  FormTable& table = Current_Form();
  FormField& field = Current_Field();
  switch (key) {
    case console::MouseRightButton:
      if (table.FormEscAllowed)
        FormEnded = true;
      else
        Form_Beep();
      break;
    case console::MouseLeftButton:
    case console::MouseRightMove:
    case console::KeyCtrlRight:
      Goto_Field(field.NextField);
      break;
    case console::MouseLeftMove:
    case console::KeyCtrlLeft:
    case console::KeyShiftTab:
      Goto_Field(field.PrevField);
      break;
    case console::MouseUp:
    case console::KeyUp:
      Goto_Field(field.UpField);
      break;
    case console::MouseDown:
    case console::KeyDown:
      Goto_Field(field.DownField);
      break;
    case console::KeyLeft:
      Cursor_Left(field);
      break;
    case console::KeyRight:
      Cursor_Right(field);
      break;
    case console::KeyHome:
      Cursor_Home(field);
      break;
    case console::KeyEnd:
      Cursor_To_End(table.CurrentField);
      break;
    case console::KeyDel:
      Delete_Key(field);
      break;
    case console::KeyAltD:
      Clear_Field(table.CurrentField);
      break;
    case console::KeyAltE:
      Erase_All_Fields();
      break;
    case console::KeyIns:
      table.FormInsert = !table.FormInsert;
      if (table.InsertModeHook) table.InsertModeHook(table.FormInsert);
      break;
    default:
      Form_Beep();
  }
}

void Typed_Key(std::uint8_t key) {
  FormTable& table = Current_Form();
  FormField& field = Current_Field();
  if (key == console::KeyEsc) {
    if (table.FormEscAllowed)
      FormEnded = true;
    else
      Form_Beep();
  } else if (key == console::KeyBackspace) {
    Backspace_Key(field);
  } else if (key == console::KeyTab || key == console::KeyEnter) {
    Goto_Field(field.NextField);
  } else if (key >= ' ') {
    Character_Entry(field, key);
  }
}

// The key hook may change the key (0: no key), name another field to go to and ask for an
// action.
void Key_Hook(std::uint8_t& key) {
  FormTable& table = Current_Form();
  std::uint8_t f = table.CurrentField;
  std::uint8_t action = 0;
  if (table.FormKeyHook) table.FormKeyHook(key, f, action);
  Do_Action(action);
  if (!FormEnded && f != table.CurrentField) Goto_Field(f);
}

void Accept_Form() {
  const std::uint8_t id = Current_Form().CurrentField;
  if (Check_Field(id) != 0) return;
  Store_Field(id);
  FormEnded = true;
}

// True when the field's AllowedKeys stop the key; no key is stopped without a beep.
bool Refused_By_Filter(std::uint8_t key) {
  const FormField& field = Current_Field();
  if (!Filters(field.AllowedKeys) || field.AllowedKeys.test(key) || FormEditKeys.test(key)) return false;
  if (key != 0) Form_Beep();
  return true;
}

bool Auto_Advances(const FormField& field, std::uint8_t key) {
  return !FormFirstKey && field.AutoAdvance && field.CursorIndex == field.InputLength &&
         field.FieldText.size() == field.InputLength && Current_Form().FormInsert && key >= 32 && key <= 126;
}

void One_Key() {
  FormTable& table = Current_Form();
  const std::uint8_t entry = table.CurrentField;
  std::uint8_t key = console::Read_Key();
  const bool extended = console::LastKeyExtended;
  Key_Hook(key);

  if (!FormEnded) {
    // A key 0 is no key, so it never accepts.
    if (key != 0 && key == table.AcceptKey) {
      Accept_Form();  // an accept key that did not end the form goes on to the key tables
    } else if (Refused_By_Filter(key)) {
      return;  // no redraw, FormFirstKey as it was
    }
  }
  if (key != 0 && !FormEnded) {
    if (extended)
      Extended_Key(key);
    else
      Typed_Key(key);
  }

  if (!Valid_Field(table.CurrentField)) return;
  Draw_Field_Active(table.CurrentField);
  Place_Cursor(Current_Field());
  if (!FormEnded && Auto_Advances(Current_Field(), key)) Goto_Field(Current_Field().NextField);
  FormFirstKey = table.CurrentField != entry;
}

}  // namespace

void Goto_Field(std::uint8_t target) {
  FormTable& table = Current_Form();
  const std::uint8_t current = table.CurrentField;
  if (Valid_Field(current)) {
    if (Check_Field(current) != 0) return;
    Store_Field(current);
    Draw_Field_Inactive(current);
    if (Has_Message(Form_Field(current))) Hide_Field_Message(current);
  }

  std::uint8_t f = current;
  std::uint8_t action = 0;
  if (table.LeaveFieldHook) table.LeaveFieldHook(f, action);
  if (f == 0)
    target = current;
  else if (f != current)
    target = f;
  Do_Action(action);
  if (FormEnded) return;

  if (target == 0) {
    FormEnded = true;
    return;
  }
  Enter_Fields(target);
  if (!FormEnded) Show_Current_Field();
}

void Run_Form(std::uint8_t start) {
  FormTable& table = Current_Form();
  // Without field records there is nothing to edit; the loop would read records that are
  // not there.
  if (!table.FieldsCreated) Form_Error(3);
  if (!table.FieldsShown) Show_All_Fields();
  if (start >= 1 && start <= table.FieldCount)
    table.CurrentField = start;
  else
    start = 1;

  FormEnded = false;
  Enter_Fields(start);
  if (FormEnded) return;
  Show_Current_Field();
  FormFirstKey = true;
  if (table.InsertModeHook) table.InsertModeHook(table.FormInsert);

  while (!FormEnded) One_Key();

  if (Valid_Field(table.CurrentField) && Has_Message(Current_Field()))
    Hide_Field_Message(table.CurrentField);
}

}  // namespace ui
