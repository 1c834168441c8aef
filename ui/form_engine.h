// Data-entry forms: tables of up to 40 fields placed anywhere on the screen, each bound to
// one variable and edited through a picture (placeholders the user types into, literals shown
// as they are). A field's text is loaded from its variable, checked when the field is left or
// the form accepted, and stored back. Misuse of the operations is a programming error: its
// text is shown on row 12 and the program ends with exit code 10.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace ui {

inline constexpr std::uint8_t MaxTables = 10;
inline constexpr std::uint8_t MaxInputFields = 40;
inline constexpr std::size_t FormTextMax = 80;  // FieldText, Picture, MessageText
inline constexpr std::uint8_t NoMessageX = 81;  // a MessageX from here up shows no message

// Sizes the memory checks report, as the records took on the machine they were laid out for.
inline constexpr std::size_t FormTableBytes = 196;
inline constexpr std::size_t FormFieldBytes = 342;

enum FieldKind : std::uint8_t {
  KindNone = 0,
  KindText = 1,
  KindByte = 2,
  KindWord = 3,
  KindInt = 4,
  KindLong = 5,
  KindReal = 6,
  KindDate = 9,
};

// The Action values hooks return.
enum HookAction : std::uint8_t {
  ActionNone = 0,
  ActionReloadField = 1,
  ActionShowAll = 2,
  ActionShowAllAndEnd = 99,
};

using FormKeySet = std::bitset<256>;
// The set {0}: no filter.
FormKeySet No_Key_Filter();

// Points at the bound variable; the one for the field's Kind is set. KindWord and KindDate
// share Word.
struct FieldTarget {
  std::string* Text = nullptr;
  std::uint8_t* Byte = nullptr;
  std::uint16_t* Word = nullptr;
  std::int16_t* Int = nullptr;
  std::int32_t* Long = nullptr;
  double* Real = nullptr;
};

struct FormField {
  std::uint8_t UpField = 0, DownField = 0, PrevField = 0, NextField = 0;  // 0: leave the form
  std::uint8_t FieldX = 0, FieldY = 0;
  std::string MessageText;
  std::uint8_t MessageX = NoMessageX;  // 0: centred
  std::uint8_t MessageY = 0;
  std::uint8_t CursorCol = 0;
  std::uint8_t CursorIndex = 0;  // 1-based in FieldText; 0 happens when right-justified
  std::uint8_t InputLength = 0;  // placeholders in Picture
  std::string FieldText;
  std::string Picture;
  bool RightJustify = false;
  std::uint8_t Decimals = 0;  // of a real field; 255: as many as needed
  bool EmptyAllowed = false;
  bool ZeroAsBlank = false;
  bool EraseOnFirstKey = false;
  bool AutoAdvance = false;
  FormKeySet AllowedKeys;
  FormKeySet RefusedKeys;
  bool DefaultsApplied = false;
  FieldKind Kind = KindNone;
  FieldTarget Target;
  // Kind data. The whole-number kinds keep their bounds widened to 32 bits.
  std::int32_t MaxValue = 0, MinValue = 0;
  double MaxReal = 0, MinReal = 0;
  std::uint8_t DateFormat = 0;
  std::uint16_t MaxDate = 0, MinDate = 0;
};

inline bool Has_Message(const FormField& field) { return field.MessageX < NoMessageX; }

using FieldHook = void (*)(std::uint8_t& field, std::uint8_t& action);
using FormKeyHookProc = void (*)(std::uint8_t& key, std::uint8_t& field, std::uint8_t& action);
using InsertModeHookProc = void (*)(bool insert);

struct FormTable {
  std::array<std::unique_ptr<FormField>, MaxInputFields + 1> Fields;  // 0 is a spare
  std::uint8_t ActiveFore = 15, ActiveBack = 1;
  std::uint8_t InactiveFore = 1, InactiveBack = 7;
  std::uint8_t MessageFore = 14, MessageBack = 4;
  std::uint8_t FieldCount = 40;
  std::uint8_t CurrentField = 1;
  bool FormEscAllowed = true;
  bool FieldsCreated = false;
  bool FieldsShown = false;
  bool FormBeepOn = true;
  std::uint8_t FormPadChar = 250;
  std::uint8_t PromptRow = 24;
  bool FormInsert = true;
  FieldHook LeaveFieldHook = nullptr;  // set to do-nothing procedures by the start values
  FieldHook EnterFieldHook = nullptr;
  FormKeyHookProc FormKeyHook = nullptr;
  InsertModeHookProc InsertModeHook = nullptr;
  std::uint8_t AcceptKey = 196;  // F10
};

// Engine state.
extern std::uint8_t CurrentTable;
extern bool TablesCreated;
extern std::uint8_t TableCount;
extern std::array<std::unique_ptr<FormTable>, MaxTables + 1> Tables;  // 1..10
extern bool FormFirstKey;

// The current table; Error 14 before Create_Tables.
FormTable& Current_Form();
// Field Id of the current table, after the field number check (Errors 14, 3 and 4).
FormField& Form_Field(std::uint8_t id);

// At start-up: table 1 current, no tables.
void Init_Form_Engine();
// Frees every table and field and runs Init_Form_Engine; for tests.
void Reset_Form_Engine();

void Create_Tables(std::uint8_t n);
void Create_Fields(std::uint8_t n);
void Add_Field(std::uint8_t id, std::uint8_t up, std::uint8_t down, std::uint8_t prev, std::uint8_t next,
               std::uint8_t x, std::uint8_t y);
// The variable must outlive the form (until Dispose_fields).
void Bind_String_Field(std::uint8_t id, std::string& target, std::string_view picture);
// The other kinds: as Bind_String_Field, with the kind's bounds (the maximum first).
void Bind_Byte_Field(std::uint8_t id, std::uint8_t& target, std::string_view picture, std::uint8_t maxValue,
                     std::uint8_t minValue);
void Bind_Word_Field(std::uint8_t id, std::uint16_t& target, std::string_view picture, std::uint16_t maxValue,
                     std::uint16_t minValue);
void Bind_Int_Field(std::uint8_t id, std::int16_t& target, std::string_view picture, std::int16_t maxValue,
                    std::int16_t minValue);
void Bind_Long_Field(std::uint8_t id, std::int32_t& target, std::string_view picture, std::int32_t maxValue,
                     std::int32_t minValue);
void Bind_Real_Field(std::uint8_t id, double& target, std::string_view picture, double maxValue, double minValue,
                     std::uint8_t decimals);
void Bind_Date_Field(std::uint8_t id, std::uint16_t& target, std::string_view picture, std::uint8_t format,
                     std::uint16_t maxDate, std::uint16_t minDate);

// For the binding operations: the field check, then Kind, Picture (its first 80 characters)
// and InputLength set. The caller sets Target and the kind data, then Finish_Binding loads
// FieldText from the variable, gives the field options their defaults on the first binding
// and puts the cursor at the end.
FormField& Start_Binding(std::uint8_t id, FieldKind kind, std::string_view picture);
void Finish_Binding(std::uint8_t id);

void Set_Form_Colors(std::uint8_t activeFore, std::uint8_t activeBack, std::uint8_t inactiveFore,
                     std::uint8_t inactiveBack, std::uint8_t messageFore, std::uint8_t messageBack);
void Set_Accept_Key(std::uint8_t key);
void Show_All_Fields();
void Dispose_fields();

// The input loop: edits the current table's fields from field Start until the form ends.
// Error 3 before Create_Fields.
void Run_Form(std::uint8_t start);
// Leaves the current field (when its text passes) for Target; 0 ends the form, and so does a
// field that does not exist (it is left current, undrawn) once the enter hook, which sees that
// number too, has not sent the user on to one that does.
void Goto_Field(std::uint8_t target);

// The picture and the text as drawn: always as long as the picture.
std::string Merge_Field(const FormField& field, std::uint8_t padChar);
std::uint8_t Count_Placeholders(std::string_view picture);
bool Is_Placeholder(char c);

// The operations below take a field number through the field number check.

// The text of the variable (its first 80 characters); also puts the cursor at the end of the
// field's current text.
std::string Load_Field_Text(std::uint8_t id);
// 0 valid, 1 invalid, 2 invalid and Esc pressed in the prompt (the text is then reloaded).
std::uint8_t Check_Field(std::uint8_t id);
void Store_Field(std::uint8_t id);
void Cursor_To_End(std::uint8_t id);
void Draw_Field_Active(std::uint8_t id);
void Draw_Field_Inactive(std::uint8_t id);
void Show_Field_Message(std::uint8_t id);
void Hide_Field_Message(std::uint8_t id);
void Form_Beep();

// Shows the error's text at column 1 of row 12, waits for a key and ends with exit code 10.
// Value is the number the text names; Error 2 names two, the free amount and then Required.
[[noreturn]] void Form_Error(std::uint8_t number, double value = 0, double required = 0);
// The text an error shows.
std::string Form_Error_Text(std::uint8_t number, double value, double required = 0);

}  // namespace ui
