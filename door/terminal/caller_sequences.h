// The bytes that change the caller's colour and cursor, in the fewest bytes each terminal
// language allows. Pure functions: the driver decides when to send them.
#pragma once

#include <cstdint>
#include <string>

namespace door {

// Only what changed from one attribute to the other; empty when they are equal.
std::string AnsiAttribute(std::uint8_t from, std::uint8_t to);
std::string AvatarAttribute(std::uint8_t from, std::uint8_t to);

// The shortest move between two different positions (1-based columns and rows).
std::string AnsiMove(int fromColumn, int fromRow, int toColumn, int toRow);
std::string AvatarMove(int fromColumn, int fromRow, int toColumn, int toRow);

}  // namespace door
