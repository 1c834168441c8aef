// Names of files in a folder, and the shape of paths on this system. Names keep their case
// on disk; where an existing file is looked up, a same-named file in another letter case is
// accepted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The characters that separate the parts of a path: "/" on POSIX, "\\/" on Windows. The
// first is the one this system writes.
std::string_view Path_Separators();
inline char Path_Separator() { return Path_Separators().front(); }
inline bool Is_Separator(char c) { return Path_Separators().find(c) != std::string_view::npos; }

// How many leading characters of Path name its root: 1 for "/..." on POSIX; on Windows 3
// for "C:\...", 2 for "C:" without a separator (that drive's current folder), the whole
// "\\server\share\" of a network path, 1 for "\..." (the current drive's root). 0 for a
// relative path.
std::size_t Root_Length(std::string_view path);

// True when Path names a folder from a root, not from the current folder or drive.
bool Is_Absolute(std::string_view path);

// True when Path is a root and nothing more: "/", "C:\", "\\server\share\".
inline bool Is_Root(std::string_view path) { return Is_Absolute(path) && Root_Length(path) == path.size(); }

// The folder part of Path up to and including its last separator; "" when it has none.
std::string Folder_Part(std::string_view path);

// Folder with a separator appended unless it is empty or already ends in one.
std::string With_Separator(std::string_view folder);

// The path of Name in Folder: an existing entry named exactly so, else an existing regular
// file whose name differs only in letter case, else Folder + Name as given (for creating).
std::string Existing_Name(std::string_view folder, std::string_view name);

// Only ASCII letters change case: names on disk are bytes, often UTF-8.
inline char Ascii_Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// True when A and B are equal ignoring the case of ASCII letters.
bool Same_Name_Ignoring_Case(std::string_view a, std::string_view b);

}  // namespace platform
