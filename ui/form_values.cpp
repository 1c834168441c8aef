#include "ui/form_values.h"

// Placeholders until the number and date kinds come with their own change.
namespace ui {

std::string Value_Text(const FormField&) { return {}; }
std::uint8_t Check_Value(const FormField&, const FormTable&) { return 0; }
void Store_Value(const FormField&, const FormTable&) {}

}  // namespace ui
