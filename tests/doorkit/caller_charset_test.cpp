/*
 * Checks a caller's character set in both directions. A setting name picks the charset, output
 * text goes from code page 437 to UTF-8, and typed UTF-8 comes back as code page 437 key bytes.
 * The typing cases go through Keys, which feeds one decoder byte by byte, so a sequence may span
 * several calls.
 */
#include "doorkit/caller_charset.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"

namespace {

using doorkit::CallerCharset;

TEST(CallerCharsetTest, SettingNames) {
  struct Case {
    const char* Setting;
    CallerCharset Charset;
    bool Known;
  };
  // Unset and empty count as known and give code page 437. An unknown name falls back to it with
  // known false. Letter case is ignored, but a trailing blank makes a name unknown.
  const Case cases[] = {
      {nullptr, CallerCharset::Cp437, true}, {"", CallerCharset::Cp437, true},
      {"cp437", CallerCharset::Cp437, true}, {"CP437", CallerCharset::Cp437, true},
      {"utf-8", CallerCharset::Utf8, true},  {"UTF-8", CallerCharset::Utf8, true},
      {"utf8", CallerCharset::Utf8, true},   {"latin1", CallerCharset::Cp437, false},
      {"utf-8 ", CallerCharset::Cp437, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Setting == nullptr ? "(unset)" : c.Setting);
    bool known = false;
    EXPECT_EQ(doorkit::CharsetFrom(c.Setting, known), c.Charset);
    EXPECT_EQ(known, c.Known);
  }
}

TEST(CallerCharsetTest, OutputKeepsTheLinesBytesAndSendsEveryOtherByteAsItsGlyph) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // The lower half stays as it is, control bytes included, so colour sequences and line ends
  // survive the translation.
  std::string want(all.substr(0, 128));
  for (int b = 128; b < 256; ++b) want += platform::Cp437_To_Utf8(static_cast<std::uint8_t>(b));
  EXPECT_EQ(platform::Cp437_Text_To_Utf8(all), want);
  EXPECT_EQ(platform::Cp437_Text_To_Utf8("\x1b[1;33m\xc9\xcd\xbb\r\n\xfe  x"), "\x1b[1;33m╔═╗\r\n■  x");
}

// The key bytes a run of caller bytes gives, -1 left out.
std::string Keys(const std::string& bytes) {
  doorkit::Utf8KeyDecoder decoder;
  std::string keys;
  for (const char ch : bytes) {
    const int key = decoder.Feed(static_cast<std::uint8_t>(ch));
    // Zero is a key as well, so the NUL in the first typing case must get through; a negative
    // result adds nothing.
    if (key >= 0) keys += static_cast<char>(key);
  }
  return keys;
}

TEST(CallerCharsetTest, TypedUtf8BecomesCodePage437Keys) {
  struct Case {
    const char* Name;
    std::string Typed;
    std::string Keys;
  };
  // In the cut-sequence case E2 94 is dropped when C3 arrives, yet C3 still opens a new sequence
  // and with BC gives 81.
  const Case cases[] = {
      {"ASCII and controls pass", std::string("a\r\x1b[A\x00", 6), std::string("a\r\x1b[A\x00", 6)},
      {"letters and frames", "ü É ñ ═ ░ ■ \u00a0", "\x81 \x90 \xa4 \xcd \xb0 \xfe \xff"},
      {"no code page 437 code", "€✓😀x", "x"},
      {"a picture of a control code is no control key", "☺♥⌂x", "x"},
      {"stray continuation bytes", "\x80\xbfx", "x"},
      {"a cut sequence is dropped, the next byte kept", "\xc3x\xe2\x94y\xe2\x94\xc3\xbc", "xy\x81"},
      {"overlong forms and surrogates", "\xc0\xa1\xc1\x81\xe0\x83\xa9\xed\xa0\x80\xf8\xff" "x", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Keys(c.Typed), c.Keys);
  }
}

}  // namespace
