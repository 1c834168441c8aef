// The number and date kinds of form fields (byte, word, integer, long, real, date): the
// field text of a value, the check with its prompts, and the store. The form engine calls
// these for every kind but text. Reals are doubles.
#pragma once

#include <cstdint>
#include <string>

#include "ui/form_engine.h"

namespace ui {

std::string Value_Text(const FormField& field);
// 0 valid, 1 invalid, 2 invalid and Esc pressed in the prompt; the caller puts the
// variable's value back on 2. An empty text with EmptyAllowed never gets here.
std::uint8_t Check_Value(const FormField& field, const FormTable& table);
// Converts the text as the check read it; an empty text stores 0 (day 0, no date).
void Store_Value(const FormField& field, const FormTable& table);

// The one-line prompts: a beep, Text centred in 80 blanks on the table's PromptRow in its
// message colours; the key pressed is returned.
std::uint8_t Invalid_Number_Prompt(const FormTable& table);
std::uint8_t Date_Format_Prompt(const FormTable& table, std::uint8_t format);
std::uint8_t Range_Prompt(const FormTable& table, std::string_view low, std::string_view high);

}  // namespace ui
