#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Cp437, EveryByteButZeroComesBackFromItsGlyph) {
  for (int byte = 1; byte < 256; ++byte) {
    EXPECT_EQ(Unicode_To_Cp437(Cp437_To_Unicode(static_cast<std::uint8_t>(byte))), byte) << "byte " << byte;
  }
  EXPECT_EQ(Cp437_To_Unicode(0), U' ');
  EXPECT_EQ(Unicode_To_Cp437(U' '), 32);
}

TEST(Cp437, PicturesForControlCodesAndTheUpperHalf) {
  struct Glyph {
    std::uint8_t Byte;
    std::string_view Utf8;
  };
  for (const auto& g : {Glyph{1, "\u263A"}, Glyph{16, "\u25BA"}, Glyph{24, "\u2191"}, Glyph{31, "\u25BC"},
                        Glyph{127, "\u2302"}, Glyph{129, "\u00FC"}, Glyph{201, "\u2554"}, Glyph{196, "\u2500"},
                        Glyph{219, "\u2588"}, Glyph{255, "\u00A0"}, Glyph{'A', "A"}}) {
    EXPECT_EQ(Cp437_To_Utf8(g.Byte), g.Utf8) << "byte " << int(g.Byte);
  }
}

TEST(Cp437, CharactersOutsideTheCodePageHaveNoByte) {
  EXPECT_EQ(Unicode_To_Cp437(U'\u20AC'), -1);
  EXPECT_EQ(Unicode_To_Cp437(U'\U0001F600'), -1);
  EXPECT_EQ(Unicode_To_Cp437(U'\u00C0'), -1);
}

}  // namespace
}  // namespace platform
