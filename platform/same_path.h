// When two paths as the queue stores them name the same file: on Linux, whose names are
// case-sensitive, when they are the same bytes; on Windows also when they differ only in
// letter case (code page 437, as stored) or in '/' for '\' (C:\FILES\A.ZIP is c:/files/a.zip).
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The form in which paths naming the same file are equal: for sets and maps of paths.
std::string Path_Key(std::string_view path);

bool Same_Path(std::string_view a, std::string_view b);

}  // namespace platform
