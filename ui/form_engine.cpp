/*
 * Holds tables of input fields and moves their values between the program's variables and the
 * screen. A table is made, then its fields, then each field is placed and bound to a variable.
 * From then on FieldText is the working copy: loading fills it from the variable, Merge_Field lays
 * it into the picture for drawing, Check_Field judges it and Store_Field writes it back. Calls on
 * fields work on the table that CurrentTable selects. Misuse goes to Form_Error, which ends the
 * program, so the accessors can return plain references.
 */
#include "ui/form_engine.h"

#include <algorithm>
#include <utility>

#include "console/screen_areas.h"
#include "console/speaker.h"
#include "console/string_utilities.h"
#include "console/video.h"
#include "platform/free_memory.h"
#include "platform/screen_device.h"
#include "ui/form_values.h"
#include "ui/framework.h"

namespace ui {

std::uint8_t CurrentTable = 1;
bool TablesCreated = false;
std::uint8_t TableCount = 0;
std::array<std::unique_ptr<FormTable>, MaxTables + 1> Tables;
bool FormFirstKey = false;

namespace {

constexpr std::uint8_t ErrorRow = 12;
constexpr std::uint8_t ErrorFore = 0, ErrorBack = 7;
constexpr std::uint8_t ExitFormError = 10;
constexpr std::uint16_t BeepHertz = 750;
constexpr std::uint16_t BeepMs = 150;

void No_Field_Hook(std::uint8_t&, std::uint8_t&) {}
void No_Key_Hook(std::uint8_t&, std::uint8_t&, std::uint8_t&) {}
void Show_Insert_Mode(bool insert) { insert ? console::Cursor_Normal() : console::Cursor_Block(); }

// The settings a table starts with, and gets back from Dispose_fields.
void Set_Start_Values(FormTable& table) {
  table = FormTable{};
  table.LeaveFieldHook = No_Field_Hook;
  table.EnterFieldHook = No_Field_Hook;
  table.FormKeyHook = No_Key_Hook;
  table.InsertModeHook = Show_Insert_Mode;
}

void Apply_Field_Defaults(FormField& field) {
  field.EmptyAllowed = true;
  field.ZeroAsBlank = true;
  field.RightJustify = false;
  field.EraseOnFirstKey = false;
  field.AutoAdvance = false;
  field.AllowedKeys = No_Key_Filter();
  field.RefusedKeys = No_Key_Filter();
  // Finish_Binding looks at this flag, so binding a field again keeps the options its owner has
  // set since.
  field.DefaultsApplied = true;
}

void Check_Memory(std::size_t required) {
  const std::size_t available = platform::Largest_Free_Block();
  if (available < required) Form_Error(2, static_cast<double>(available), static_cast<double>(required));
}

// A table number without its record (Create_Tables given a count outside 1..10) is as
// unusable as no tables at all.
bool Have_Table() { return TablesCreated && CurrentTable <= MaxTables && Tables[CurrentTable]; }

// Position (1-based) of the N-th placeholder of the picture, or 0.
std::size_t Placeholder_Position(std::string_view picture, std::size_t n) {
  for (std::size_t i = 0; i < picture.size(); ++i) {
    // N goes down only at placeholders, since the test before it must hold first: in "##/##/##"
    // the third is found at position 4, the slash being passed over.
    if (Is_Placeholder(picture[i]) && --n == 0) return i + 1;
  }
  return 0;
}

std::size_t Last_Placeholder(std::string_view picture) {
  for (std::size_t i = picture.size(); i > 0; --i) {
    if (Is_Placeholder(picture[i - 1])) return i;
  }
  return 0;
}

std::uint8_t Column_Of(const FormField& field, std::size_t position) {
  return static_cast<std::uint8_t>(field.FieldX - 1 + position);
}

// The cells under the message of the current field, kept while it shows.
struct SavedMessage {
  std::array<console::Cell, console::MaxWriteLength> Cells{};
  std::uint8_t X1 = 0, X2 = 0, Y = 0;
  bool Held = false;
};
SavedMessage Message;

void Draw_Field(std::uint8_t id, std::uint8_t fore, std::uint8_t back) {
  const FormField& field = Form_Field(id);
  const FormTable& table = Current_Form();
  console::Write_Color(field.FieldX, field.FieldY, fore, back, Merge_Field(field, table.FormPadChar));
}

}  // namespace

FormKeySet No_Key_Filter() {
  FormKeySet set;
  set.set(0);
  return set;
}

FormTable& Current_Form() {
  if (!Have_Table()) Form_Error(14);
  return *Tables[CurrentTable];
}

FormField& Form_Field(std::uint8_t id) {
  FormTable& table = Current_Form();
  if (!table.FieldsCreated) Form_Error(3);
  if (id == 0 || id > table.FieldCount || !table.Fields[id]) Form_Error(4, id);
  return *table.Fields[id];
}

void Init_Form_Engine() {
  CurrentTable = 1;
  TablesCreated = false;
}

void Reset_Form_Engine() {
  for (auto& table : Tables) table.reset();
  TableCount = 0;
  FormFirstKey = false;
  Message = SavedMessage{};
  Init_Form_Engine();
}

void Create_Tables(std::uint8_t n) {
  if (n >= 1 && n <= MaxTables) {
    for (std::uint8_t i = 1; i <= n; ++i) {
      Check_Memory(FormTableBytes);
      Tables[i] = std::make_unique<FormTable>();
      Set_Start_Values(*Tables[i]);
    }
    TableCount = n;
  }
  TablesCreated = true;
}

void Create_Fields(std::uint8_t n) {
  if (!TablesCreated) Create_Tables(1);
  if (n < 1 || n > MaxInputFields) Form_Error(1, n);
  FormTable& table = Current_Form();
  for (std::uint8_t i = 0; i <= n; ++i) {
    Check_Memory(FormFieldBytes);
    table.Fields[i] = std::make_unique<FormField>();
  }
  // Records of an earlier, larger set would otherwise outlive it unseen.
  for (std::size_t i = n + 1u; i < table.Fields.size(); ++i) table.Fields[i].reset();
  table.FieldCount = n;
  table.FieldsCreated = true;
}

void Add_Field(std::uint8_t id, std::uint8_t up, std::uint8_t down, std::uint8_t prev, std::uint8_t next,
               std::uint8_t x, std::uint8_t y) {
  FormField& field = Form_Field(id);
  if (x < 1 || x > console::ScreenColumns || y < 1 || y > console::ScreenRows) Form_Error(6, id);
  const std::uint8_t count = Current_Form().FieldCount;
  // A neighbour past the field count is passed over without an error and the link keeps its
  // earlier value: with five fields, a next of 6 leaves NextField alone. Neighbours need not be
  // placed yet, so fields can be added in any order.
  if (up <= count) field.UpField = up;
  if (down <= count) field.DownField = down;
  if (prev <= count) field.PrevField = prev;
  if (next <= count) field.NextField = next;
  field.FieldX = x;
  field.FieldY = y;
}

FormField& Start_Binding(std::uint8_t id, FieldKind kind, std::string_view picture) {
  FormField& field = Form_Field(id);
  field.Kind = kind;
  // The old target goes first, so a field bound again as another kind cannot keep a pointer to its
  // former variable.
  field.Target = FieldTarget{};
  field.Picture = std::string(picture.substr(0, FormTextMax));
  field.InputLength = Count_Placeholders(field.Picture);
  return field;
}

void Finish_Binding(std::uint8_t id) {
  FormField& field = Form_Field(id);
  // The options first, so that a value kind's text already follows ZeroAsBlank.
  if (!field.DefaultsApplied) Apply_Field_Defaults(field);
  field.FieldText = Load_Field_Text(id);
  // Load_Field_Text has set the cursor too, but from the text the field held before; it has to be
  // set again now that the new text is in place.
  Cursor_To_End(id);
}

void Bind_String_Field(std::uint8_t id, std::string& target, std::string_view picture) {
  // The field keeps the address, so the string must stay where it is for as long as the field is
  // in use.
  Start_Binding(id, KindText, picture).Target.Text = &target;
  Finish_Binding(id);
}

void Set_Form_Colors(std::uint8_t activeFore, std::uint8_t activeBack, std::uint8_t inactiveFore,
                     std::uint8_t inactiveBack, std::uint8_t messageFore, std::uint8_t messageBack) {
  FormTable& table = Current_Form();
  table.ActiveFore = activeFore;
  table.ActiveBack = activeBack;
  table.InactiveFore = inactiveFore;
  table.InactiveBack = inactiveBack;
  table.MessageFore = messageFore;
  table.MessageBack = messageBack;
}

void Set_Accept_Key(std::uint8_t key) { Current_Form().AcceptKey = key; }

void Show_All_Fields() {
  FormTable& table = Current_Form();
  if (table.FieldsCreated) {
    for (std::uint8_t id = 1; id <= table.FieldCount; ++id) {
      if (!table.Fields[id]) continue;
      // The text is read from the variable again, so typed text that was not stored is lost.
      table.Fields[id]->FieldText = Load_Field_Text(id);
      Cursor_To_End(id);
      Draw_Field_Inactive(id);
    }
  }
  table.FieldsShown = true;
}

void Dispose_fields() {
  FormTable& table = Current_Form();
  if (!table.FieldsCreated) Form_Error(10);
  // Colours, hooks and the accept key go back to their start values along with the fields.
  Set_Start_Values(table);
  // The saved cells are dropped without being put back, so a message still showing has to be
  // hidden before this call.
  Message = SavedMessage{};
}

bool Is_Placeholder(char c) { return c == '#' || c == '@' || c == '*' || c == '!'; }

std::uint8_t Count_Placeholders(std::string_view picture) {
  picture = picture.substr(0, FormTextMax);
  return static_cast<std::uint8_t>(std::count_if(picture.begin(), picture.end(), Is_Placeholder));
}

// A text of "5551" in "(###) ###" with '_' as pad gives "(555) 1__". Justified right, "1234" in
// "###,###" is filled from the end and gives "__1,234". A text longer than its placeholders loses
// its end in the first case and its start in the second.
std::string Merge_Field(const FormField& field, std::uint8_t padChar) {
  const std::string& picture = field.Picture;
  const std::string& text = field.FieldText;
  const char pad = static_cast<char>(padChar);
  std::string merged = picture;
  if (!field.RightJustify) {
    std::size_t next = 0;  // index in the text of the next placeholder's character
    for (char& c : merged) {
      if (!Is_Placeholder(c)) continue;
      c = next < text.size() ? text[next] : pad;
      ++next;
    }
  } else {
    std::size_t left = text.size();  // characters of the text not yet placed
    for (auto c = merged.rbegin(); c != merged.rend(); ++c) {
      if (!Is_Placeholder(*c)) continue;
      *c = left > 0 ? text[left - 1] : pad;
      if (left > 0) --left;
    }
  }
  return merged;
}

void Cursor_To_End(std::uint8_t id) {
  FormField& field = Form_Field(id);
  const std::string& picture = field.Picture;
  const std::size_t length = field.FieldText.size();
  // In a right-justified field the cursor stays on the last placeholder however long the text is,
  // so only CursorIndex follows the length; it is 0 for an empty text, not 1 as below.
  if (field.RightJustify) {
    field.CursorCol = Column_Of(field, Last_Placeholder(picture));
    field.CursorIndex = static_cast<std::uint8_t>(std::min(length, FormTextMax));
    return;
  }
  // The cursor goes to the next free placeholder. In "(###) ###" at column 10, a text of 4
  // characters gives index 5 and position 8, so column 17. A full field keeps the index at
  // InputLength.
  field.CursorIndex = length == 0 ? 1 : static_cast<std::uint8_t>(std::min<std::size_t>(length + 1, field.InputLength));
  std::size_t position = Placeholder_Position(picture, length + 1);
  // From the end the next line walks back over closing literals: "##%" when full starts at 3 and
  // stops at 2. A picture without placeholders ends at 0.
  if (position == 0) position = picture.size();  // fewer placeholders: past the end, one back
  while (position > 0 && !Is_Placeholder(picture[position - 1])) --position;
  field.CursorCol = Column_Of(field, position);
}

std::string Load_Field_Text(std::uint8_t id) {
  const FormField& field = Form_Field(id);
  std::string text;
  if (field.Kind == KindText) {
    if (field.Target.Text != nullptr) text = field.Target.Text->substr(0, FormTextMax);
  } else if (field.Kind != KindNone) {
    text = Value_Text(field).substr(0, FormTextMax);
  }
  Cursor_To_End(id);
  return text;
}

std::uint8_t Check_Field(std::uint8_t id) {
  FormField& field = Form_Field(id);
  if (field.FieldText.empty() && field.EmptyAllowed) return 0;
  if (field.Kind == KindNone) return 0;
  if (field.Kind == KindText) {
    if (!field.FieldText.empty()) return 0;
    Form_Beep();
    return 1;
  }
  const std::uint8_t result = Check_Value(field, Current_Form());
  // Result 2 gives up what was typed and reads the variable's value back into the field. The
  // cursor is set again for the text now in place.
  if (result == 2) {
    field.FieldText = Load_Field_Text(id);
    Cursor_To_End(id);
  }
  return result;
}

// Nothing is judged here, so Check_Field has to accept the text first; a text field without a
// target stores nothing.
void Store_Field(std::uint8_t id) {
  const FormField& field = Form_Field(id);
  if (field.Kind == KindText) {
    if (field.Target.Text != nullptr) *field.Target.Text = field.FieldText;
  } else if (field.Kind != KindNone) {
    Store_Value(field, Current_Form());
  }
}

void Draw_Field_Active(std::uint8_t id) {
  const FormTable& table = Current_Form();
  Draw_Field(id, table.ActiveFore, table.ActiveBack);
}

void Draw_Field_Inactive(std::uint8_t id) {
  const FormTable& table = Current_Form();
  Draw_Field(id, table.InactiveFore, table.InactiveBack);
}

void Show_Field_Message(std::uint8_t id) {
  FormField& field = Form_Field(id);
  const FormTable& table = Current_Form();
  if (!Has_Message(field)) return;
  const std::string text = field.MessageText.substr(0, FormTextMax);
  // An X of 0 asks for centring: 20 characters on 80 columns start at 30. The column is kept in
  // the field, so a later, longer or shorter text starts there too.
  if (field.MessageX == 0)
    field.MessageX = static_cast<std::uint8_t>(std::max<std::size_t>(1, (console::ScreenColumns - text.size()) / 2));
  if (text.empty()) return;
  // One message shows at a time; cells saved for an earlier one go back before new ones are
  // saved, so none are lost.
  if (Message.Held) console::Restore_Area(Message.X1, Message.Y, Message.X2, Message.Y, Message.Cells.data());
  // A message running past column 80 keeps only what fits the row, so the buffer of one row
  // always holds what it covers.
  Message.X1 = field.MessageX;
  const std::size_t last = field.MessageX + text.size() - 1;
  // Twenty characters from column 70 would end at 89; X2 becomes 80 and just 11 are written below.
  Message.X2 = static_cast<std::uint8_t>(std::min<std::size_t>(console::ScreenColumns, last));
  Message.Y = field.MessageY;
  // The cells have to be saved before the message is written over them, or hiding it would put the
  // message back.
  console::Save_Area(Message.X1, Message.Y, Message.X2, Message.Y, Message.Cells.data());
  Message.Held = true;
  console::Write_Color(Message.X1, Message.Y, table.MessageFore, table.MessageBack,
                       std::string_view(text).substr(0, Message.X2 - Message.X1 + 1u));
}

void Hide_Field_Message(std::uint8_t id) {
  Form_Field(id);  // the number is checked; the cells put back are those of whatever message shows
  if (!Message.Held) return;
  console::Restore_Area(Message.X1, Message.Y, Message.X2, Message.Y, Message.Cells.data());
  // With the flag cleared a second call does nothing, so cells drawn since are not overwritten
  // with old ones.
  Message.Held = false;
}

void Form_Beep() {
  // The test for a table comes first because Current_Form would end the program without one; with
  // no table it beeps.
  if (!Have_Table() || Tables[CurrentTable]->FormBeepOn) console::Sound_Tone(BeepHertz, BeepMs);
}

std::string Form_Error_Text(std::uint8_t number, double value, double required) {
  const std::string n = console::Real_To_Text(value, 0);
  switch (number) {
    case 1:
      return "Error 1: Invalid value of " + n + " in Create_Fields with a MaxInputFields of " +
             std::to_string(MaxInputFields);
    case 2:
      return "Error 2 : Insufficient Memory on Heap. Available " + n + ". Required " +
             console::Real_To_Text(required, 0);
    case 3:
      return "Error 3 : Field operation not allowed before before Create_Fields";
    case 4:
      return "Error 4 : Field ID: " + n + " out of range";
    case 5:
      return "Error 5 : cannot change fields, invalid target field ID: " + n;
    case 6:
      return "Error 6 : Invalid X or Y value defined in Add_Field ID: " + n;
    case 7:
      return "Error 7 : Cannot Add_message before calling Add_Field";
    case 8:
      return "Error 8 : Cannot Add_Message, invalid Field ID: " + n;
    case 9:
      return "Error 9 : Invalid X or Y coordinate defined in Add_Message ID: " + n;
    case 10:
      return "Error 10 : Cannot Dispose_fields, no fields exist";
    case 11:
      return "Error 11 : Cannot Create_Fields - fields already created, reset with Dispose_fields";
    case 12:
      return "Error 12 : Use Create_Tables before Activate_Table";
    case 13:
      return "Error 13 : Cannot Activate_Table - Table outside range";
    case 14:
      return "Error 14 : call Create_Tables or Create_Fields first";
    default:
      return "Aborting";
  }
}

void Form_Error(std::uint8_t number, double value, double required) {
  const std::string text = Form_Error_Text(number, value, required);
  console::Write_Color(1, ErrorRow, ErrorFore, ErrorBack, text);
  // The key only lets the sysop read the text; it stays for whoever reads next.
  if (platform::ScreenDevice* device = platform::Installed_Screen_Device()) {
    // The text has to be on the screen before the wait starts. With no screen device there is
    // nothing to wait for and the program ends at once.
    console::Show_Screen();
    while (!device->Poll_Input(-1)) {
    }
  }
  // Form_Field and Current_Form would go on to use a record they have just found missing if this
  // call came back, so it must not return.
  End_Program(ExitFormError, text);
}

}  // namespace ui
