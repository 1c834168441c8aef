/*
 * Checks the kit's text helpers on code page 437 bytes: both case mappings against the same paired
 * strings, then over all 256 byte values, and the separator added to folder names.
 */
#include <gtest/gtest.h>

#include "doorkit/doorkit.h"

namespace {

TEST(CaseMappingTest, LettersAndTheEightAccentedPairs) {
  const std::string small = "abcxyz\x81\x82\x84\x86\x87\x91\x94\xa4";
  const std::string capital = "ABCXYZ\x9a\x90\x8e\x8f\x80\x92\x99\xa5";
  EXPECT_EQ(doorkit::UpperCase(small), capital);
  EXPECT_EQ(doorkit::LowerCase(capital), small);
}

TEST(CaseMappingTest, EveryOtherByteIsUnchanged) {
  int raised = 0, lowered = 0;
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    raised += doorkit::UpperCase(one) != one;
    lowered += doorkit::LowerCase(one) != one;
  }
  // 26 plain letters and 8 accented ones make 34 in either direction.
  EXPECT_EQ(raised, 34);
  EXPECT_EQ(lowered, 34);
  // Small accented letters without a capital on the page stay small.
  EXPECT_EQ(doorkit::UpperCase("\x83\x88\xa0\xe1"), "\x83\x88\xa0\xe1");
}

// Outer blanks are trimmed and a blank name stays empty. A final slash is not doubled, but a
// backslash does not count as one.
TEST(CaseMappingTest, AddSeparator) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""}, {"   ", ""}, {"/srv/bbs", "/srv/bbs/"}, {" /srv/bbs/ ", "/srv/bbs/"}, {"c:", "c:/"}, {"dir\\", "dir\\/"},
  };
  for (const auto& c : cases) EXPECT_EQ(doorkit::AddSeparator(c.in), c.out) << '"' << c.in << '"';
}

}  // namespace
