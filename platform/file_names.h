// Names of files in a folder. Names keep their case on disk; where an existing file is
// looked up, a same-named file in another letter case is accepted.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The folder part of Path up to and including its last '/'; "" when it has none.
std::string Folder_Part(std::string_view path);

// Folder with a '/' appended unless it is empty or already ends in one.
std::string With_Separator(std::string_view folder);

// The path of Name in Folder: an existing entry named exactly so, else an existing regular
// file whose name differs only in letter case, else Folder + Name as given (for creating).
std::string Existing_Name(std::string_view folder, std::string_view name);

// Only ASCII letters change case: names on disk are bytes, often UTF-8.
inline char Ascii_Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// True when A and B are equal ignoring the case of ASCII letters.
bool Same_Name_Ignoring_Case(std::string_view a, std::string_view b);

}  // namespace platform
