// Code page 437, the character set of the PC text screen and of the records, and Unicode,
// which terminals speak. Used only at the edge: the page and the files keep the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The glyph the PC showed for the byte; 1-31 and 127 are pictures, 0 is a blank.
char32_t Cp437_To_Unicode(std::uint8_t byte);
// The same glyph in UTF-8.
std::string_view Cp437_To_Utf8(std::uint8_t byte);
// The byte that shows the character, or -1 when code page 437 has none. A blank is 32.
int Unicode_To_Cp437(char32_t character);

// Decodes one UTF-8 character at Text[At]; its length, or 0 when the bytes there are not
// well-formed (overlong forms, surrogates and values past U+10FFFF included).
std::size_t Decode_Utf8(std::string_view text, std::size_t at, char32_t& character);

// Text from outside (names in drop files, file names on disk) may be UTF-8 or code page 437.
// True when Text is well-formed UTF-8 and holds at least one byte above 127: only then is it
// read as UTF-8, since plain ASCII reads the same either way.
bool Is_Utf8_Text(std::string_view text);
// UTF-8 text in code page 437; a character the code page lacks becomes "?".
std::string Utf8_To_Cp437(std::string_view text);
// Text to show on a code page 437 screen: UTF-8 text converted, anything else as it is.
std::string Cp437_Shown(std::string_view text);
// Code page 437 text as UTF-8, for a path typed on the screen that names a file on disk.
// Bytes below 128 stay as they are.
std::string Cp437_Text_To_Utf8(std::string_view text);

}  // namespace platform
