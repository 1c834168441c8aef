// Random forms of one or two text fields, random pictures and texts, edited by a random key
// stream on the headless device. Before every key and after the form: no text grows past
// its placeholders by typing nor past 80, the cursor stands inside its field (on a
// placeholder when there is one), and the drawn text is exactly as long as the picture.
//
// Input: a flags byte, then per field a picture length, the picture's bytes (mapped onto
// placeholders and a few literals), a text length and the text; the rest are keys, where a
// 0 byte makes the next byte a scan code.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "console/console.h"
#include "platform/headless_device.h"
#include "ui/form_engine.h"
#include "ui/framework.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

constexpr char PictureChars[] = {'#', '@', '*', '!', '/', '.', '-', ' '};

struct Input {
  const std::uint8_t* Data;
  std::size_t Size;
  std::size_t At = 0;
  std::uint8_t Next() { return At < Size ? Data[At++] : 0; }
};

std::array<std::string, 3> Values;
std::array<std::size_t, 3> Loaded{};  // the text a field was bound with may be longer

void Check_Field_Shape(std::uint8_t id) {
  const ui::FormField& field = ui::Form_Field(id);
  Require(field.FieldText.size() <= ui::FormTextMax);
  Require(field.FieldText.size() <= std::max<std::size_t>(field.InputLength, Loaded[id]));
  Require(ui::Merge_Field(field, ui::Current_Form().FormPadChar).size() == field.Picture.size());
  const int position = field.CursorCol - field.FieldX + 1;
  Require(position >= 0 && position <= static_cast<int>(field.Picture.size()));
  if (field.InputLength > 0) {
    Require(position >= 1);
    Require(ui::Is_Placeholder(field.Picture[static_cast<std::size_t>(position - 1)]));
  }
}

void Check_All() {
  const ui::FormTable& table = ui::Current_Form();
  for (std::uint8_t id = 1; id <= table.FieldCount; ++id) Check_Field_Shape(id);
}

void Check_Hook(std::uint8_t&, std::uint8_t&, std::uint8_t&) { Check_All(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{data, size};
  auto device = std::make_unique<platform::HeadlessDevice>();
  console::Reset_Console();
  ui::Reset_Framework();
  ui::Reset_Form_Engine();
  platform::Install_Screen_Device(device.get());
  console::Start_Console();
  ui::Start_Framework();
  ui::Init_Form_Engine();

  const std::uint8_t flags = in.Next();
  const std::uint8_t count = (flags & 1) ? 2 : 1;
  ui::Create_Fields(count);
  for (std::uint8_t id = 1; id <= count; ++id) {
    std::string picture(in.Next() % (ui::FormTextMax + 1), ' ');
    for (char& c : picture) c = PictureChars[in.Next() % sizeof PictureChars];
    Values[id].assign(in.Next() % 101, ' ');
    for (char& c : Values[id]) c = static_cast<char>(in.Next());
    Loaded[id] = std::min(Values[id].size(), ui::FormTextMax);
    const auto x = static_cast<std::uint8_t>(1 + (80 - picture.size()) / 2);
    const std::uint8_t other = count == 2 ? 3 - id : id;
    ui::Add_Field(id, other, other, other, (flags & 2) ? 0 : other, x, static_cast<std::uint8_t>(2 + id));
    ui::Bind_String_Field(id, Values[id], picture);
    ui::FormField& field = ui::Form_Field(id);
    field.RightJustify = (flags >> (2 + id)) & 1;
    field.EmptyAllowed = !((flags >> 5) & 1);
    field.AutoAdvance = (flags >> 6) & 1;
    field.EraseOnFirstKey = (flags >> 7) & 1;
    ui::Cursor_To_End(id);
  }
  ui::FormTable& table = ui::Current_Form();
  table.FormInsert = (flags >> 2) & 1;
  table.FormKeyHook = Check_Hook;

  while (in.At < in.Size) {
    const std::uint8_t ch = in.Next();
    device->Queue_Key({ch, static_cast<std::uint8_t>(ch == 0 ? in.Next() : 0)});
  }
  // Past the keys the form is ended, whatever the field's check says.
  device->On_Script_Exhausted([&device] {
    ui::Current_Form().FormEscAllowed = true;
    device->Queue_Char(27);
  });

  ui::Run_Form(1);
  Check_All();

  ui::Dispose_fields();
  ui::Reset_Form_Engine();
  ui::Reset_Framework();
  console::Reset_Console();
  platform::Install_Screen_Device(nullptr);
  return 0;
}
