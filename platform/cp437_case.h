// Code page 437 case mapping, shared by the door's name match, the kit and the queue tools:
// a-z and the eight accented letters that have a capital on the page (ü é ä å ç æ ö ñ).
// Every other byte stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string Upper_Case_437(std::string_view text);
std::string Lower_Case_437(std::string_view text);
// True when Text upper-cased is Upper, without a copy: for passes over many names.
bool Upper_Case_Equals_437(std::string_view text, std::string_view upper);

}  // namespace platform
