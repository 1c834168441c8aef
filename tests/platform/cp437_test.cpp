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

// Names from drop files and from the disk: UTF-8 is converted only when it is well-formed and
// has something above ASCII; everything else is code page 437 already.
TEST(Cp437, TextFromOutsideIsShownInTheCodePage) {
  struct Case {
    std::string_view In, Shown;
  };
  for (const auto& c : {
           Case{"Jos\xC3\xA9", "Jos\x82"},              // UTF-8 e-acute
           Case{"Jos\x82", "Jos\x82"},                   // code page 437 already
           Case{"caf\xC3\xA9.txt", "caf\x82.txt"},
           Case{"\xE2\x82\xAC" "10.zip", "?10.zip"},   // the euro sign has no byte
           Case{"\xF0\x9F\x98\x80", "?"},               // nor an emoji
           Case{"\xE2\x94\x80\xE2\x98\xBA", "\xC4\x01"},  // box line, smiley picture
           Case{"plain.txt", "plain.txt"},
           Case{"\xC0\xAF", "\xC0\xAF"},                 // overlong: not UTF-8
           Case{"\xED\xA0\x80", "\xED\xA0\x80"},        // a surrogate: not UTF-8
           Case{"ab\xC3", "ab\xC3"},                      // cut short: not UTF-8
       }) {
    EXPECT_EQ(Cp437_Shown(c.In), c.Shown) << c.In;
  }
}

TEST(Cp437, TypedTextGoesBackToUtf8) {
  EXPECT_EQ(Cp437_Text_To_Utf8("caf\x82.txt"), "caf\xC3\xA9.txt");
  EXPECT_EQ(Cp437_Text_To_Utf8("/srv/files/a b.zip"), "/srv/files/a b.zip");
  // Every byte of the upper half survives the way there and back.
  for (int byte = 128; byte < 256; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(Cp437_Shown(Cp437_Text_To_Utf8(one)), one) << "byte " << byte;
  }
}

}  // namespace
}  // namespace platform
