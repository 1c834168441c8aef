#include "doorkit/caller_charset.h"

#include <cctype>

#include "platform/cp437.h"

namespace doorkit {

CallerCharset CharsetFrom(const char* setting, bool& known) {
  known = true;
  if (setting == nullptr) return CallerCharset::Cp437;
  std::string name;
  for (const char* c = setting; *c != '\0'; ++c) name += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  if (name == "utf-8" || name == "utf8") return CallerCharset::Utf8;
  known = name.empty() || name == "cp437";
  return CallerCharset::Cp437;
}

int Utf8KeyDecoder::Feed(std::uint8_t byte) {
  if (byte >= 0x80 && byte <= 0xBF) {
    if (Needed_ == 0) return -1;  // a stray continuation
    Character_ = (Character_ << 6) | (byte & 0x3F);
    if (--Needed_ > 0) return -1;
    if (Character_ < Least_ || (Character_ >= 0xD800 && Character_ <= 0xDFFF)) return -1;
    // Code page 437's pictures for control codes would arrive as control keys: those are
    // typed as control keys or not at all.
    const int code = platform::Unicode_To_Cp437(Character_);
    return code >= 0x80 ? code : -1;
  }
  // Anything else starts afresh; a sequence cut short is dropped.
  Needed_ = 0;
  if (byte < 0x80) return byte;
  if (byte >= 0xC2 && byte <= 0xDF) {
    Needed_ = 1;
    Character_ = byte & 0x1F;
    Least_ = 0x80;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    Needed_ = 2;
    Character_ = byte & 0x0F;
    Least_ = 0x800;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    Needed_ = 3;
    Character_ = byte & 0x07;
    Least_ = 0x10000;
  }
  return -1;
}

}  // namespace doorkit
