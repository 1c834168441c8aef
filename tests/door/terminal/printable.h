// Bytes shown readably in failure messages: ESC as \e, other control bytes as \xNN.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace door_test {

inline std::string Printable(std::string_view bytes) {
  std::string out;
  for (const char ch : bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte == 27) {
      out += "\\e";
    } else if (byte < 32 || byte >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace door_test
