// The caller's character set. The door keeps code page 437 everywhere; a caller whose
// terminal speaks UTF-8 (GIVRO_CHARSET=utf-8) gets the same glyphs in UTF-8, and the
// keys they type are read back as code page 437 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace doorkit {

enum class CallerCharset { Cp437, Utf8 };

// "utf-8" or "utf8" in any letter case; empty, missing or "cp437" is code page 437.
// Anything else is code page 437 too, with known false.
CallerCharset CharsetFrom(const char* setting, bool& known);

// Turns the caller's UTF-8 bytes into code page 437 key bytes, a byte at a time.
class Utf8KeyDecoder {
 public:
  // The key byte this byte completes, or -1: a sequence under way, a malformed one
  // (dropped), or a character code page 437 has no code for above 127.
  int Feed(std::uint8_t byte);
  void Reset() { Needed_ = 0; }

 private:
  int Needed_ = 0;
  char32_t Character_ = 0;
  char32_t Least_ = 0;  // the smallest character the sequence's length may carry
};

}  // namespace doorkit
