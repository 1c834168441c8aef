#include "platform/terminal_keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace platform {
namespace {

// Events as text, so that a failing case shows what came out: "c61" a character, "s48" an
// extended key's scan code, mouse events by kind, button and cell.
std::string Describe(const std::vector<TerminalInput>& events) {
  std::string text;
  char item[32];
  for (const auto& e : events) {
    using Kind = TerminalInput::Kind;
    switch (e.What) {
      case Kind::Key:
        if (e.Key.Char != 0) std::snprintf(item, sizeof item, "c%02X", e.Key.Char);
        else std::snprintf(item, sizeof item, "s%02X", e.Key.Scan);
        break;
      case Kind::MouseDown: std::snprintf(item, sizeof item, "down%d@%d,%d", e.Button, e.Column, e.Row); break;
      case Kind::MouseUp: std::snprintf(item, sizeof item, "up%d@%d,%d", e.Button, e.Column, e.Row); break;
      case Kind::Wheel: std::snprintf(item, sizeof item, "wheel%d", e.Button); break;
      case Kind::MouseMove: std::snprintf(item, sizeof item, "move@%d,%d", e.Column, e.Row); break;
    }
    if (!text.empty()) text += ' ';
    text += item;
  }
  return text;
}

std::string Visible(const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      text += "ESC ";
    } else if (c < 32 || c >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X ", c);
      text += hex;
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

// All bytes at once, then time enough for anything held to be decided.
std::string Decode_Whole(const std::string& bytes) {
  TerminalKeyDecoder decoder;
  auto events = decoder.Feed(bytes, 1000);
  auto late = decoder.Feed({}, 1000 + TerminalKeyDecoder::EscapeDelayMs);
  events.insert(events.end(), late.begin(), late.end());
  return Describe(events);
}

// One byte at a time, all within the delay.
std::string Decode_Bytewise(const std::string& bytes) {
  TerminalKeyDecoder decoder;
  std::vector<TerminalInput> events;
  for (char c : bytes) {
    auto some = decoder.Feed(std::string(1, c), 1000);
    events.insert(events.end(), some.begin(), some.end());
  }
  auto late = decoder.Feed({}, 1000 + TerminalKeyDecoder::EscapeDelayMs);
  events.insert(events.end(), late.begin(), late.end());
  return Describe(events);
}

struct Case {
  std::string Bytes;
  std::string Events;
};

const std::vector<Case> Cases = {
    // Cursor keys: xterm's CSI and application-mode SS3.
    {"\x1b[A", "s48"}, {"\x1b[B", "s50"}, {"\x1b[D", "s4B"}, {"\x1b[C", "s4D"},
    {"\x1bOA", "s48"}, {"\x1bOB", "s50"}, {"\x1bOD", "s4B"}, {"\x1bOC", "s4D"},
    // Home and End in every form: xterm, SS3, VT220 and Linux console, rxvt.
    {"\x1b[H", "s47"}, {"\x1b[F", "s4F"}, {"\x1bOH", "s47"}, {"\x1bOF", "s4F"},
    {"\x1b[1~", "s47"}, {"\x1b[4~", "s4F"}, {"\x1b[7~", "s47"}, {"\x1b[8~", "s4F"},
    {"\x1b[5~", "s49"}, {"\x1b[6~", "s51"}, {"\x1b[2~", "s52"}, {"\x1b[3~", "s53"},
    // xterm modifier parameters.
    {"\x1b[1;5D", "s73"}, {"\x1b[1;5C", "s74"}, {"\x1b[1;5H", "s77"}, {"\x1b[1;5F", "s75"},
    {"\x1b[5;5~", "s84"}, {"\x1b[6;5~", "s76"}, {"\x1b[1;2A", "s48"}, {"\x1b[1;3A", "s98"},
    {"\x1b[1;6D", "s73"}, {"\x1b[3;5~", "s93"},
    // rxvt: $ Shift, ^ Ctrl, lower-case SS3 Ctrl-arrows, lower-case CSI Shift-arrows.
    {"\x1bOd", "s73"}, {"\x1bOc", "s74"}, {"\x1b[a", "s48"}, {"\x1b[7^", "s77"},
    {"\x1b[8^", "s75"}, {"\x1b[5^", "s84"}, {"\x1b[6^", "s76"}, {"\x1b[2$", "s52"},
    // Function keys.
    {"\x1bOP", "s3B"}, {"\x1bOQ", "s3C"}, {"\x1bOR", "s3D"}, {"\x1bOS", "s3E"},
    {"\x1b[15~", "s3F"}, {"\x1b[17~", "s40"}, {"\x1b[18~", "s41"}, {"\x1b[19~", "s42"},
    {"\x1b[20~", "s43"}, {"\x1b[21~", "s44"}, {"\x1b[23~", "s85"}, {"\x1b[24~", "s86"},
    {"\x1b[11~", "s3B"}, {"\x1b[14~", "s3E"}, {"\x1b[[A", "s3B"}, {"\x1b[[E", "s3F"},
    {"\x1b[1;2P", "s54"}, {"\x1b[1;5P", "s5E"}, {"\x1b[1;3P", "s68"}, {"\x1bO2P", "s54"},
    {"\x1b[15;2~", "s58"}, {"\x1b[21;3~", "s71"}, {"\x1b[23;2~", "s87"}, {"\x1b[24;2~", "s88"},
    {"\x1b[23;5~", "s89"}, {"\x1b[24;5~", "s8A"}, {"\x1b[23;3~", "s8B"}, {"\x1b[24;3~", "s8C"},
    {"\x1b[11^", "s5E"}, {"\x1b[23$", "s87"}, {"\x1b[24^", "s8A"}, {"\x1b[25~", "s56"},
    {"\x1b[34~", "s5D"},
    {"\x1b[Z", "s0F"},
    // Alt by ESC prefix: letters by their key's scan code, digits, minus, equals.
    {"\x1b" "d", "s20"}, {"\x1b" "D", "s20"}, {"\x1bq", "s10"}, {"\x1bp", "s19"},
    {"\x1b" "a", "s1E"}, {"\x1bl", "s26"}, {"\x1bz", "s2C"}, {"\x1bm", "s32"},
    {"\x1b" "e", "s12"}, {"\x1bn", "s31"}, {"\x1bO", "s18"}, {"\x1b[", "s1A"},
    {"\x1b" "1", "s78"}, {"\x1b" "8", "s7F"}, {"\x1b" "9", "s80"}, {"\x1b" "0", "s81"},
    {"\x1b-", "s82"}, {"\x1b=", "s83"}, {"\x1b\r", "s1C"},
    // Esc followed at once by a key: the Esc, then the key.
    {"\x1b\x1b[A", "c1B s48"}, {"\x1b\x1b[C", "c1B s4D"}, {"\x1b\x1b", "c1B c1B"},
    {"\x1b\x1b[1;5C", "c1B s74"}, {"\x1b\x1bq", "c1B s10"},
    // Plain keys.
    {"\r", "c0D"}, {"\t", "c09"}, {"\x7f", "c08"}, {"\x08", "c08"}, {"\x01", "c01"},
    {"\x1a", "c1A"}, {"a", "c61"}, {" ", "c20"}, {std::string(1, '\0'), "s03"}, {"\x1bOM", "c0D"},
    {"ab\x1b[Ac", "c61 c62 s48 c63"},
    // Typed UTF-8 becomes the code page 437 byte; characters it lacks are dropped, and so
    // are the pictures of control codes (here the face, the left arrow and the note, which
    // would otherwise be Ctrl-A, Esc and Enter).
    {"\xc3\xbc", "c81"}, {"\xc3\xa9", "c82"}, {"\xe2\x96\x91", "cB0"}, {"\xe2\x8c\x82", "c7F"},
    {"\xe2\x98\xba", ""}, {"\xe2\x86\x90", ""}, {"a\xe2\x99\xaa" "b", "c61 c62"},
    {"\xe2\x82\xac", ""}, {"x\xe2\x82\xacy", "c78 c79"}, {"\xf0\x9f\x98\x80", ""},
    // Mouse in SGR form, and the older X10 form.
    {"\x1b[<0;10;5M", "down0@10,5"}, {"\x1b[<0;10;5m", "up0@10,5"}, {"\x1b[<2;3;4M", "down1@3,4"},
    {"\x1b[<2;3;4m", "up1@3,4"}, {"\x1b[<64;1;1M", "wheel-1"}, {"\x1b[<65;1;1M", "wheel1"},
    {"\x1b[<35;7;8M", "move@7,8"}, {"\x1b[<32;7;8M", "move@7,8"}, {"\x1b[<1;7;8M", ""},
    {"\x1b[M #$", "down0@3,4"}, {"\x1b[M#!!", "up-1@1,1"},
    // What we do not know is swallowed whole.
    {"\x1b[99~", ""}, {"\x1b[?1;2c", ""}, {"\x1b[200~", ""}, {"\x1b[1;5Ax", "s8D c78"},
    {"\xff\xfe\x80", ""}, {"\xc3(", "c28"},
};

TEST(TerminalKeys, SequencesGiveTheirBiosEvents) {
  for (const auto& c : Cases) {
    EXPECT_EQ(Decode_Whole(c.Bytes), c.Events) << "input: " << Visible(c.Bytes);
  }
}

TEST(TerminalKeys, SequencesSplitIntoSingleBytesGiveTheSameEvents) {
  for (const auto& c : Cases) {
    EXPECT_EQ(Decode_Bytewise(c.Bytes), c.Events) << "input: " << Visible(c.Bytes);
  }
}

TEST(TerminalKeys, LoneEscapeIsEscOnlyAfterTheDelay) {
  TerminalKeyDecoder decoder;
  EXPECT_EQ(Describe(decoder.Feed("\x1b", 0)), "");
  EXPECT_EQ(decoder.Ms_Until_Timeout(20), 30);
  EXPECT_EQ(Describe(decoder.Feed({}, 49)), "");
  EXPECT_EQ(Describe(decoder.Feed({}, 50)), "c1B");
  EXPECT_EQ(decoder.Ms_Until_Timeout(50), -1);
}

TEST(TerminalKeys, EscapeThenKeyWithinTheDelayIsAltAndAfterItTwoKeys) {
  TerminalKeyDecoder within;
  within.Feed("\x1b", 0);
  EXPECT_EQ(Describe(within.Feed("d", 30)), "s20");

  TerminalKeyDecoder after;
  after.Feed("\x1b", 0);
  EXPECT_EQ(Describe(after.Feed("d", 80)), "c1B c64");
}

TEST(TerminalKeys, SequenceArrivingInPiecesWithinTheDelay) {
  TerminalKeyDecoder decoder;
  EXPECT_EQ(Describe(decoder.Feed("\x1b[", 0)), "");
  EXPECT_EQ(Describe(decoder.Feed("1;5", 10)), "");
  EXPECT_EQ(Describe(decoder.Feed("H\x1b[<0;4", 20)), "s77");
  EXPECT_EQ(Describe(decoder.Feed("0;13M", 30)), "down0@40,13");
}

TEST(TerminalKeys, SequenceCutOffByTheDelayIsDroppedAndLaterKeysKept) {
  TerminalKeyDecoder decoder;
  decoder.Feed("\x1b[1;", 0);
  EXPECT_EQ(Describe(decoder.Feed("A", 100)), "c41");
}

TEST(TerminalKeys, TerminalsOwnSequencesComeFirst) {
  TerminalKeyDecoder decoder;
  decoder.Add_Sequence("\x1b[99z", TerminalKey::F5);
  decoder.Add_Sequence("\x1b[11~", TerminalKey::F11);
  EXPECT_EQ(Describe(decoder.Feed("\x1b[99z\x1b[11~\x1b[A", 0)), "s3F s85 s48");
}

TEST(TerminalKeys, GarbageNeitherCrashesNorHoldsBytesForever) {
  std::mt19937 random(437);
  TerminalKeyDecoder decoder;
  const std::string pieces[] = {"\x1b", "[", "O", "<", ";", "1", "5", "~", "M", "\xc3", "\xe2", "\x80", "$", "^"};
  long now = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string bytes;
    for (int n = random() % 6; n > 0; --n) {
      bool anyByte = random() % 3 == 0;
      bytes += anyByte ? std::string(1, static_cast<char>(random())) : pieces[random() % std::size(pieces)];
    }
    now += random() % 30;
    decoder.Feed(bytes, now);
  }
  decoder.Feed({}, now + TerminalKeyDecoder::EscapeDelayMs);
  EXPECT_EQ(decoder.Ms_Until_Timeout(now + TerminalKeyDecoder::EscapeDelayMs), -1);
}

}  // namespace
}  // namespace platform
