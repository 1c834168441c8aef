// The terminal's description from the terminfo database, kept behind plain functions so
// that its macros stay out of the rest of the code.
#pragma once

#include <string>

namespace platform::terminal_info {

// Loads the description of the terminal type for the terminal on fd.
bool Load(const std::string& type, int fd, std::string& error);
void Unload();

// Text without terminfo's delay marks ("$<5>", "$<2*/>"), which no terminal of today needs
// and which would show as text when written out.
std::string Strip_Padding(std::string text);

// A string capability, without delay marks; empty when the terminal has none.
std::string String(const char* name);
// A numeric capability; -1 when absent.
int Number(const char* name);
bool Flag(const char* name);
// A parameterised string capability filled in, without delay marks.
std::string Expand(const std::string& capability, int first, int second = 0);

}  // namespace platform::terminal_info
