// Pure functions on code page 437 byte strings of at most 255 characters, for laying text
// out in columns and converting numbers. Longer arguments are taken as their first 255
// characters; every result is at most 255 characters. Positions are 1-based, 0 is none.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace console {

inline constexpr std::size_t MaxStringLength = 255;

// Exactly Width characters: S cut at the right, or padded with Fill.
std::string Fit_Left(std::string_view S, std::uint8_t Width, char Fill);

// Ends a file name cut to its column, so that a cut name is never taken for a whole one.
inline constexpr char NameCutMark = static_cast<char>(175);  // the PC's double arrow
// A file name on disk as a column shows it: in code page 437 glyphs (a UTF-8 name is
// converted), padded with blanks to Width, or cut to Width with NameCutMark last.
std::string Fit_File_Name(std::string_view name, std::size_t width);
// Starts a text cut at its start, as a frame row names a file: the end of a path, its name
// and nearest folders, is what tells two entries apart.
inline constexpr char StartCutMark = static_cast<char>(174);  // the PC's double arrow left
// S whole when it has at most Width characters, else StartCutMark and its last Width - 1.
std::string Fit_End(std::string_view S, std::size_t Width);
// Centred, an odd surplus of Fill on the right; a longer S gives its middle.
std::string Fit_Center(std::string_view S, std::uint8_t Width, char Fill);
// Right-aligned; a longer S is cut at the right.
std::string Fit_Right(std::string_view S, std::uint8_t Width, char Fill);
// Mode (either case) "L" leading, "R" trailing, "B" both, "A" every Ch; others: S unchanged.
std::string Trim_Char(char Mode, char Ch, std::string_view S);
// Only a-z change.
std::string Upper_Text(std::string_view S);
std::uint8_t First_Upper_Pos(std::string_view S);
// The character at First_Upper_Pos, or '\0'.
char First_Upper_Char(std::string_view S);
std::uint8_t Last_Char_Pos(char Ch, std::string_view S);

std::string Long_To_Text(std::int32_t N);
// Fixed point rounded to Decimals; 255 means as many decimals as needed, 0 no point.
std::string Real_To_Text(double R, std::uint8_t Decimals);
// Signed decimal; empty, malformed or outside 32 bits gives 0. Text_To_Int keeps the low
// 16 bits of the 32-bit value.
std::int16_t Text_To_Int(std::string_view S);
std::int32_t Text_To_Long(std::string_view S);
// Also accepts ".5", "-.5" and "12."; empty, malformed or too large gives 0.
double Text_To_Real(std::string_view S);
// The conversions above, telling a failure from a text that reads as 0: false where they
// give 0 for an empty, malformed or too large text, and Value is then left alone.
bool Parse_Long(std::string_view S, std::int32_t& Value);
bool Parse_Real(std::string_view S, double& Value);

}  // namespace console
