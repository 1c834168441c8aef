// Code page 437, the character set of the PC text screen and of the records, and Unicode,
// which terminals speak. Used only at the edge: the page and the files keep the bytes.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// The glyph the PC showed for the byte; 1-31 and 127 are pictures, 0 is a blank.
char32_t Cp437_To_Unicode(std::uint8_t byte);
// The same glyph in UTF-8.
std::string_view Cp437_To_Utf8(std::uint8_t byte);
// The byte that shows the character, or -1 when code page 437 has none. A blank is 32.
int Unicode_To_Cp437(char32_t character);

}  // namespace platform
