/*
 * Maps case through two 256-entry tables worked out at compile time, one per direction. A mapping
 * swaps one byte for one byte, so a text keeps its length and positions.
 */
#include "platform/cp437_case.h"

#include <array>
#include <cstdint>

namespace platform {
namespace {

// Small then capital.
constexpr std::array<std::array<std::uint8_t, 2>, 8> AccentedPairs = {{
    {129, 154}, {130, 144}, {132, 142}, {134, 143}, {135, 128}, {145, 146}, {148, 153}, {164, 165},
}};

struct CaseTables {
  std::array<std::uint8_t, 256> Upper{};
  std::array<std::uint8_t, 256> Lower{};
  constexpr CaseTables() {
    // Every byte first maps to itself; the loops below then overwrite just the letters that have a
    // partner, such as 130 to 144 in Upper and 144 to 130 in Lower.
    for (int i = 0; i < 256; ++i) Upper[i] = Lower[i] = static_cast<std::uint8_t>(i);
    for (int c = 'a'; c <= 'z'; ++c) {
      Upper[c] = static_cast<std::uint8_t>(c - 'a' + 'A');
      Lower[c - 'a' + 'A'] = static_cast<std::uint8_t>(c);
    }
    for (const auto& pair : AccentedPairs) {
      Upper[pair[0]] = pair[1];
      Lower[pair[1]] = pair[0];
    }
  }
};

constexpr CaseTables Tables;

std::string Mapped(std::string_view text, const std::array<std::uint8_t, 256>& table) {
  std::string result(text);
  // The cast matters where char is signed: byte 130 would otherwise be a negative index.
  for (char& c : result) c = static_cast<char>(table[static_cast<std::uint8_t>(c)]);
  return result;
}

}  // namespace

std::string Upper_Case_437(std::string_view text) { return Mapped(text, Tables.Upper); }
std::string Lower_Case_437(std::string_view text) { return Mapped(text, Tables.Lower); }

// Upper is compared as it stands, so it must already be upper-cased.
bool Upper_Case_Equals_437(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (Tables.Upper[static_cast<std::uint8_t>(text[i])] != static_cast<std::uint8_t>(upper[i])) return false;
  return true;
}

}  // namespace platform
