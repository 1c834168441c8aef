/*
 * Translates between code page 437 bytes, Unicode characters and UTF-8 text. One glyph table is
 * the source of everything: on first use it is expanded into a UTF-8 string per byte and a sorted
 * list for going from character to byte. Whole-text conversions are loops over the
 * single-character functions, with Decode_Utf8 as the one judge of what is well-formed. Characters
 * below 80h pass through the text conversions unchanged, so the control-code pictures come out
 * only where a caller asks for a single byte's glyph.
 */
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace platform {
namespace {

// The PC's glyphs. 0 shows as a blank, as on the screen; 1-31 and 127 are the pictures
// the video BIOS font drew for control codes.
constexpr std::array<char32_t, 256> Glyphs = {
    U' ',    U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~',
    U'\u2302',
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};
// A list one glyph short would still compile, since the array fills up with zeros, but every later
// byte would show its neighbour's glyph. The check on entry 255 catches that; the other three pin
// the seam between the ASCII half and the upper half.
static_assert(Glyphs[126] == U'~' && Glyphs[127] == U'\u2302' && Glyphs[128] == U'\u00C7' &&
              Glyphs[255] == U'\u00A0');

// Three bytes are the longest form needed, as no glyph in the table lies above U+FFFF. U+00E9
// takes the middle branch: C0h | 3 gives C3h, 80h | 29h gives A9h.
std::string Encode_Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

struct Tables {
  std::array<std::string, 256> Utf8;
  // Sorted by character for the reverse look-up.
  std::array<std::pair<char32_t, std::uint8_t>, 255> Reverse;

  Tables() {
    for (int b = 0; b < 256; ++b) Utf8[b] = Encode_Utf8(Glyphs[b]);
    // Byte 0 is left out: its blank belongs to 32.
    for (int b = 1; b < 256; ++b) Reverse[b - 1] = {Glyphs[b], static_cast<std::uint8_t>(b)};
    std::sort(Reverse.begin(), Reverse.end());
  }
};

// Built at the first call and kept for the rest of the run, which is why Cp437_To_Utf8 can hand
// out a view into it instead of a copy.
const Tables& The_Tables() {
  static const Tables tables;
  return tables;
}

}  // namespace

char32_t Cp437_To_Unicode(std::uint8_t byte) { return Glyphs[byte]; }

std::string_view Cp437_To_Utf8(std::uint8_t byte) { return The_Tables().Utf8[byte]; }

int Unicode_To_Cp437(char32_t character) {
  const auto& reverse = The_Tables().Reverse;
  // Pairs sort by character, then byte, so searching with byte 0 lands on the first entry for the
  // character if there is one. Control characters are not found: U+0007 gives -1, because byte 7
  // is listed under its picture, U+2022.
  auto it = std::lower_bound(reverse.begin(), reverse.end(), std::pair<char32_t, std::uint8_t>{character, 0});
  if (it == reverse.end() || it->first != character) return -1;
  return it->second;
}

// At must lie inside Text, as the lead byte is read unchecked. Character is set only on success.
// C3h A9h gives 3 from the lead, then 3 << 6 | 29h = E9h, length 2.
std::size_t Decode_Utf8(std::string_view text, std::size_t at, char32_t& character) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(at);
  std::size_t length = 0;
  char32_t value = 0, lowest = 0;
  if (lead < 0x80) {
    character = lead;
    // C0h and C1h could only begin overlong forms, and leads above F4h only values past U+10FFFF,
    // so they fall through to the refusal along with stray continuation bytes.
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, lowest = 0x10000;
  } else {
    return 0;
  }
  // Checked before the loop, which would otherwise read past the end of a text cut off in
  // mid-character.
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    value = value << 6 | (byte(at + i) & 0x3F);
  }
  // Lowest catches overlong forms the lead byte lets through: E0h 80h 80h decodes to 0, below
  // 800h.
  if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  character = value;
  return length;
}

// One malformed byte anywhere makes the whole text count as not UTF-8; empty text gives false too.
bool Is_Utf8_Text(std::string_view text) {
  bool high = false;
  for (std::size_t at = 0; at < text.size();) {
    char32_t character = 0;
    const std::size_t length = Decode_Utf8(text, at, character);
    if (length == 0) return false;
    high = high || length > 1;
    at += length;
  }
  return high;
}

std::string Utf8_To_Cp437(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    char32_t character = 0;
    std::size_t length = Decode_Utf8(text, at, character);
    if (length == 0) {
      // Not reached for text that passed Is_Utf8_Text; a stray byte counts as missing.
      out += '?';
      // Moving on by a single byte keeps the loop from standing still and lets decoding pick up at
      // the next good character.
      ++at;
      continue;
    }
    at += length;
    // Must come before the look-up, which has no entry for control characters: a line feed would
    // turn into "?".
    if (character < 0x80) {
      out += static_cast<char>(character);
      continue;
    }
    const int byte = Unicode_To_Cp437(character);
    out += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return out;
}

std::string Cp437_Shown(std::string_view text) {
  return Is_Utf8_Text(text) ? Utf8_To_Cp437(text) : std::string(text);
}

std::string Cp437_Text_To_Utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    // Cp437_To_Utf8 would turn bytes 1-31 and 127 into their pictures, so bytes below 128 are
    // copied directly.
    if (byte < 0x80) out += c;
    else out += Cp437_To_Utf8(byte);
  }
  return out;
}

}  // namespace platform
