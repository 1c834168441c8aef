/*
 * Converts between the typed variables that form fields are bound to and the text the user edits,
 * for the whole-number, real and date kinds. The bind functions record the variable, its bounds
 * and any format in the field, Value_Text turns the variable into text, Check_Value tests edited
 * text against the bounds, and Store_Value writes it back. Storing tests no bounds, so a caller
 * that needs them kept must check first. A failed check shows a prompt and waits for a key, which
 * decides the result code. Text fields pass through unchanged: they give an empty text, always
 * pass the check and store nothing.
 */
#include "ui/form_values.h"

#include <algorithm>

#include "console/keyboard.h"
#include "console/screen_areas.h"
#include "console/string_utilities.h"
#include "ui/dates.h"

namespace ui {

namespace {

constexpr std::size_t PromptWidth = 80;

// A text longer than Digits must also not pass Limit in a plain character comparison.
struct WholeKindLimits {
  // Longest text that is accepted on its numeric value alone; longer texts are compared with Limit
  // as well.
  std::size_t Digits;
  std::string_view Limit;
};

// The default serves KindLong, the one other kind that Check_Whole is called for. Its 11 is the
// length of "-2147483648", so no properly written 32-bit value reaches the character comparison.
WholeKindLimits Limits_Of(FieldKind kind) {
  switch (kind) {
    case KindByte:
      return {2, "255"};
    case KindWord:
      return {4, "65535"};
    case KindInt:
      return {5, "32767"};
    default:
      return {11, "2147483647"};
  }
}

// Relies on the enum order: byte, word, int and long are 2 to 5, with text below and real and date
// above. A new kind numbered inside that range would be treated as a whole number.
bool Is_Whole_Kind(FieldKind kind) { return kind >= KindByte && kind <= KindLong; }

// A real field's text with its picture's literals (the decimal point of fixed decimals)
// in place and the pad characters around it gone.
std::string Real_Text(const FormField& field, const FormTable& table) {
  return console::Trim_Char('B', static_cast<char>(table.FormPadChar), Merge_Field(field, table.FormPadChar));
}

// Every kind widens to 32 bits without loss, so one signed comparison serves them all. A pointer
// that was not set reads as 0.
std::int32_t Whole_Value(const FormField& field) {
  const FieldTarget& t = field.Target;
  switch (field.Kind) {
    case KindByte:
      return t.Byte ? *t.Byte : 0;
    case KindWord:
      return t.Word ? *t.Word : 0;
    case KindInt:
      return t.Int ? *t.Int : 0;
    case KindLong:
      return t.Long ? *t.Long : 0;
    default:
      return 0;
  }
}

// Both codes mean the text was refused; Esc gives 2, any other key 1.
std::uint8_t Prompt_Result(std::uint8_t key) { return key == console::KeyEsc ? 2 : 1; }

std::uint8_t Show_Prompt(const FormTable& table, std::string_view text) {
  Form_Beep();
  std::uint8_t key = 0;
  console::Prompt_Wait(1, table.PromptRow, table.MessageFore, table.MessageBack,
                       console::Fit_Center(text.substr(0, std::min(text.size(), PromptWidth)), PromptWidth, ' '),
                       key);
  return key;
}

// A blank text with ZeroAsBlank skips parsing and leaves value at 0, but still goes through the
// range test: with a MinValue of 1 a blank field is refused.
std::uint8_t Check_Whole(const FormField& field, const FormTable& table) {
  const std::string& text = field.FieldText;
  std::int32_t value = 0;
  if (!(text.empty() && field.ZeroAsBlank) && !console::Parse_Long(text, value)) {
    return Prompt_Result(Invalid_Number_Prompt(table));
  }
  const WholeKindLimits limits = Limits_Of(field.Kind);
  // The comparison goes character by character, not by value. In a byte field "300" is longer than
  // 2 and sorts after "255", so it is outside; "099" is also longer than 2 but sorts before it, so
  // its value decides.
  const bool outside = value < field.MinValue || value > field.MaxValue ||
                       (text.size() > limits.Digits && std::string_view(text) > limits.Limit);
  if (!outside) return 0;
  return Prompt_Result(
      Range_Prompt(table, console::Long_To_Text(field.MinValue), console::Long_To_Text(field.MaxValue)));
}

std::uint8_t Check_Real(const FormField& field, const FormTable& table) {
  double value = 0;
  // An empty text means zero, as it does for the whole-number kinds; without this a zero
  // shown blank could fail its own check.
  if (!(field.FieldText.empty() && field.ZeroAsBlank) && !console::Parse_Real(Real_Text(field, table), value)) {
    return Prompt_Result(Invalid_Number_Prompt(table));
  }
  if (value >= field.MinReal && value <= field.MaxReal) return 0;
  return Prompt_Result(Range_Prompt(table, console::Real_To_Text(field.MinReal, field.Decimals),
                                    console::Real_To_Text(field.MaxReal, field.Decimals)));
}

// The format test comes first, so Text_To_Date is given only text that passed it. The bounds are
// then compared as day numbers, not as text.
std::uint8_t Check_Date(const FormField& field, const FormTable& table) {
  if (!Date_Text_Valid(field.FieldText, field.DateFormat)) {
    return Prompt_Result(Date_Format_Prompt(table, field.DateFormat));
  }
  const std::uint16_t day = Text_To_Date(field.FieldText, field.DateFormat);
  if (day >= field.MinDate && day <= field.MaxDate) return 0;
  return Prompt_Result(Range_Prompt(table, Date_To_Text(field.MinDate, field.DateFormat),
                                    Date_To_Text(field.MaxDate, field.DateFormat)));
}

// The whole-number kinds differ only in the variable's type; their bounds are kept widened
// to 32 bits.
template <typename Value>
void Bind_Whole_Field(std::uint8_t id, FieldKind kind, Value* FieldTarget::*slot, Value& target,
                      std::string_view picture, Value maxValue, Value minValue) {
  // Slot picks the FieldTarget pointer to fill, and its type must match the variable's, so a
  // mismatched pair does not compile. The bounds go in before Finish_Binding.
  FormField& field = Start_Binding(id, kind, picture);
  field.Target.*slot = &target;
  field.MaxValue = maxValue;
  field.MinValue = minValue;
  Finish_Binding(id);
}

}  // namespace

// The inverse of Store_Value. ZeroAsBlank turns a zero into an empty text, which the check and the
// store read back as zero for real fields.
std::string Value_Text(const FormField& field) {
  const FieldTarget& t = field.Target;
  if (Is_Whole_Kind(field.Kind)) {
    const std::int32_t value = Whole_Value(field);
    if (value == 0 && field.ZeroAsBlank) return {};
    return console::Long_To_Text(value);
  }
  if (field.Kind == KindReal) {
    const double value = t.Real ? *t.Real : 0;
    if (value == 0 && field.ZeroAsBlank) return {};
    std::string text = console::Real_To_Text(value, field.Decimals);
    // Fixed decimals: the point is a literal of the picture, not part of the text.
    if (field.Decimals != 255) {
      // Last_Char_Pos counts from 1 and gives 0 when there is no point, hence the test and the
      // minus one. With two decimals 12.5 becomes "12.50", the point is found at 3, and erasing
      // index 2 leaves "1250".
      if (const std::uint8_t point = console::Last_Char_Pos('.', text); point != 0) text.erase(point - 1, 1);
    }
    return text;
  }
  if (field.Kind == KindDate) {
    const std::uint16_t day = t.Word ? *t.Word : 0;
    if (day == 0 && field.ZeroAsBlank) return {};
    return Date_Digits(Date_To_Text(day, field.DateFormat));
  }
  return {};
}

std::uint8_t Check_Value(const FormField& field, const FormTable& table) {
  if (Is_Whole_Kind(field.Kind)) return Check_Whole(field, table);
  if (field.Kind == KindReal) return Check_Real(field, table);
  if (field.Kind == KindDate) return Check_Date(field, table);
  return 0;
}

// Converts by kind and skips a pointer that is not set. Real and date fields store 0 for an empty
// text without calling the converter, even where 0 lies outside the bounds.
void Store_Value(const FormField& field, const FormTable& table) {
  const FieldTarget& t = field.Target;
  const std::string& text = field.FieldText;
  switch (field.Kind) {
    case KindByte:
      if (t.Byte) *t.Byte = static_cast<std::uint8_t>(console::Text_To_Int(text) & 0xFF);
      break;
    case KindWord:
      // The cast keeps the low 16 bits, so a negative 16-bit result lands in the upper half of the
      // range: -25536 is stored as 40000.
      if (t.Word) *t.Word = static_cast<std::uint16_t>(console::Text_To_Int(text));
      break;
    case KindInt:
      if (t.Int) *t.Int = console::Text_To_Int(text);
      break;
    case KindLong:
      if (t.Long) *t.Long = console::Text_To_Long(text);
      break;
    case KindReal:
      // The literals must be merged back before converting: the digits "1250" alone have lost the
      // point that Value_Text removed.
      if (t.Real) *t.Real = text.empty() ? 0 : console::Text_To_Real(Real_Text(field, table));
      break;
    case KindDate:
      if (t.Word) *t.Word = text.empty() ? 0 : Text_To_Date(text, field.DateFormat);
      break;
    default:
      break;
  }
}

std::uint8_t Invalid_Number_Prompt(const FormTable& table) {
  return Show_Prompt(table, "Invalid number - press any key ... and make correction!");
}

std::uint8_t Date_Format_Prompt(const FormTable& table, std::uint8_t format) {
  return Show_Prompt(table, std::string("Error format is ") + std::string(Date_Format_Name(format)) +
                                "  - press any key ... and make correction!");
}

// The fixed wording takes 63 of the 80 columns, leaving 17 for both bounds. The full long range,
// "-2147483648" and "2147483647", needs 21, so Show_Prompt cuts the last four characters of the
// line.
std::uint8_t Range_Prompt(const FormTable& table, std::string_view low, std::string_view high) {
  const auto cut = [](std::string_view s) { return s.substr(0, std::min(s.size(), PromptWidth)); };
  std::string text = "Error value must be in the range ";
  text += cut(low);
  text += " to ";
  text += cut(high);
  text += " - press any key & correct";
  return Show_Prompt(table, text);
}

void Bind_Byte_Field(std::uint8_t id, std::uint8_t& target, std::string_view picture, std::uint8_t maxValue,
                     std::uint8_t minValue) {
  Bind_Whole_Field(id, KindByte, &FieldTarget::Byte, target, picture, maxValue, minValue);
}

void Bind_Word_Field(std::uint8_t id, std::uint16_t& target, std::string_view picture, std::uint16_t maxValue,
                     std::uint16_t minValue) {
  Bind_Whole_Field(id, KindWord, &FieldTarget::Word, target, picture, maxValue, minValue);
}

void Bind_Int_Field(std::uint8_t id, std::int16_t& target, std::string_view picture, std::int16_t maxValue,
                    std::int16_t minValue) {
  Bind_Whole_Field(id, KindInt, &FieldTarget::Int, target, picture, maxValue, minValue);
}

void Bind_Long_Field(std::uint8_t id, std::int32_t& target, std::string_view picture, std::int32_t maxValue,
                     std::int32_t minValue) {
  Bind_Whole_Field(id, KindLong, &FieldTarget::Long, target, picture, maxValue, minValue);
}

// Decimals has to be set before Finish_Binding loads the text, since Value_Text uses it both to
// format the number and to decide whether the point stays in. With 255 the point remains part of
// the text.
void Bind_Real_Field(std::uint8_t id, double& target, std::string_view picture, double maxValue, double minValue,
                     std::uint8_t decimals) {
  FormField& field = Start_Binding(id, KindReal, picture);
  field.Target.Real = &target;
  field.MaxReal = maxValue;
  field.MinReal = minValue;
  field.Decimals = decimals;
  Finish_Binding(id);
}

// The variable goes into the same Word pointer as a word field's, and Kind alone tells the two
// apart. DateFormat must be in place before the text is loaded, because it governs how the day
// number is written.
void Bind_Date_Field(std::uint8_t id, std::uint16_t& target, std::string_view picture, std::uint8_t format,
                     std::uint16_t maxDate, std::uint16_t minDate) {
  FormField& field = Start_Binding(id, KindDate, picture);
  field.Target.Word = &target;
  field.DateFormat = format;
  field.MaxDate = maxDate;
  field.MinDate = minDate;
  Finish_Binding(id);
}

}  // namespace ui
