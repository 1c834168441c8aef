// Text at the Win32 calls: UTF-16 there, UTF-8 in dsz.
#pragma once

#include <string>
#include <string_view>

namespace dsz {

std::wstring Wide_Text(std::string_view utf8);
std::string Utf8_Text(std::wstring_view wide);

// A file's name as a list or the command line gave it, for the Win32 calls: UTF-8 when it
// is well-formed UTF-8, else code page 437 bytes as the queue stores them.
std::wstring Wide_File_Name(std::string_view name);

}  // namespace dsz
