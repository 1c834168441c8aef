/*
 * Converts between UTF-8 and UTF-16 in two passes: the first call measures, the second fills a
 * string of that size.
 */
#include "tools/dsz/windows/wide_text.h"

#include <windows.h>

#include "platform/cp437.h"

namespace dsz {

std::wstring Wide_Text(std::string_view utf8) {
  // The Win32 call fails on a length of 0, so empty text is answered here.
  if (utf8.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
  return out;
}

std::string Utf8_Text(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size, nullptr, nullptr);
  return out;
}

std::wstring Wide_File_Name(std::string_view name) {
  bool ascii = true;
  for (const char c : name) ascii = ascii && static_cast<unsigned char>(c) < 128;
  // A lone byte 0x82 is not well-formed UTF-8, so it is read as code page 437's é.
  return Wide_Text(ascii || platform::Is_Utf8_Text(name) ? std::string(name) : platform::Cp437_Text_To_Utf8(name));
}

}  // namespace dsz
