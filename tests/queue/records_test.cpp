/*
 * Checks that packed queue and configuration records decode into their fields and encode back to
 * the same bytes. The record tests plant bytes by hand at fixed offsets and compare the decoded
 * fields, so a moved field shows up by itself and not just as a failed round trip. A string is a
 * length byte followed by a fixed character area, and the bytes behind the length belong to the
 * record too.
 */
#include "queue/records.h"

#include <gtest/gtest.h>

#include <string>

namespace queue {
namespace {

// Writes a length byte and text at Offset of a hand-made record.
template <std::size_t N>
void Put_String(std::array<std::uint8_t, N>& bytes, std::size_t offset, std::uint8_t length,
                const std::string& text) {
  // The length is passed apart from the text so that a test can plant bytes behind the string's
  // end. Neither index is checked here: offset + 1 + text.size() must stay within N.
  bytes[offset] = length;
  for (std::size_t i = 0; i < text.size(); ++i) bytes[offset + 1 + i] = static_cast<std::uint8_t>(text[i]);
}

TEST(QueueEntryTest, FieldsSitAtTheirOffsetsAndRoundTripEveryByte) {
  QueueBytes bytes{};
  Put_String(bytes, 0, 19, "/bbs/files/GAME.ZIPjunk");  // bytes behind the length are kept
  Put_String(bytes, 129, 5, "GUEST");
  bytes[165] = 1;
  bytes[166] = 0;

  const QueueEntry entry = Decode_Queue_Entry(bytes);
  EXPECT_EQ(entry.FileName.Str(), "/bbs/files/GAME.ZIP");
  EXPECT_EQ(entry.UserName.Str(), "GUEST");
  EXPECT_TRUE(entry.DeleteAfterSent);
  EXPECT_FALSE(entry.CanUntag);
  // The whole arrays are compared, so "junk" in bytes 20 to 23 must come back. The flags have to
  // be 0 or 1 for this, because other values are not written back as they were read.
  EXPECT_EQ(Encode_Queue_Entry(entry), bytes);
}

TEST(QueueEntryTest, FullPathEmptyUserAndLooseFlags) {
  // One slash and 127 letters make 128 characters, filling bytes 1 to 128 right up to UserName's
  // length at 129.
  const std::string path = "/" + std::string(127, 'p');
  QueueBytes bytes{};
  Put_String(bytes, 0, 128, path);
  Put_String(bytes, 129, 0, "");
  bytes[165] = 2;  // any non-zero byte means yes
  bytes[166] = 255;

  const QueueEntry entry = Decode_Queue_Entry(bytes);
  EXPECT_EQ(entry.FileName.Str(), path);
  EXPECT_EQ(entry.UserName.Len, 0);
  EXPECT_TRUE(entry.DeleteAfterSent);
  EXPECT_TRUE(entry.CanUntag);

  const QueueBytes written = Encode_Queue_Entry(entry);
  EXPECT_EQ(written[165], 1);
  EXPECT_EQ(written[166], 1);
}

TEST(QueueEntryTest, LengthAboveTheFieldIsReadAsItsMaximum) {
  QueueBytes bytes{};
  bytes.fill('x');
  bytes[0] = 200;    // FileName holds at most 128
  bytes[129] = 255;  // UserName at most 35

  const QueueEntry entry = Decode_Queue_Entry(bytes);
  EXPECT_EQ(entry.FileName.Len, 128);
  EXPECT_EQ(entry.FileName.View(), std::string(128, 'x'));
  EXPECT_EQ(entry.UserName.Len, 35);
  EXPECT_EQ(entry.UserName.View(), std::string(35, 'x'));
}

TEST(PStringTest, AssignCutsAtTheMaximumAndKeepsTheBytesBehind) {
  UserNameString name;
  name.Assign(std::string(40, 'A'));
  EXPECT_EQ(name.Len, 35);
  name.Assign("BOB");
  EXPECT_EQ(name.Str(), "BOB");
  EXPECT_EQ(name.Chars[3], 'A');  // as a Pascal string assignment leaves them
}

TEST(ConfigRecordTest, FieldsSitAtTheirOffsetsAndRoundTripEveryByte) {
  ConfigBytes bytes{};
  // Eight different values, so that two swapped colours, or two swapped halves of one pair, cannot
  // pass.
  for (std::uint8_t i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
  Put_String(bytes, 8, 20, "/bbs/art/WELCOME.ANS");
  Put_String(bytes, 137, 12, "/bbs/dsz/dsz");
  bytes[137 + 1 + 20] = 0x5A;  // garbage behind DszPath's length survives

  const ConfigRecord config = Decode_Config(bytes);
  EXPECT_EQ(config.TextColor, (ColorPair{1, 2}));
  EXPECT_EQ(config.MenuBarColor, (ColorPair{3, 4}));
  EXPECT_EQ(config.TaggedNameColor, (ColorPair{5, 6}));
  EXPECT_EQ(config.NormalNameColor, (ColorPair{7, 8}));
  EXPECT_EQ(config.AnsiPath.Str(), "/bbs/art/WELCOME.ANS");
  EXPECT_EQ(config.DszPath.Str(), "/bbs/dsz/dsz");
  EXPECT_EQ(Encode_Config(config), bytes);
}

TEST(ConfigRecordTest, ZeroRecordIsBlackOnBlackWithEmptyPathsAndOverlongLengthsClamp) {
  ConfigBytes bytes{};
  EXPECT_EQ(Decode_Config(bytes), ConfigRecord{});

  bytes[8] = 200;
  bytes[137] = 129;
  const ConfigRecord config = Decode_Config(bytes);
  EXPECT_EQ(config.AnsiPath.Len, 128);
  EXPECT_EQ(config.DszPath.Len, 128);
  EXPECT_EQ(Encode_Config(config)[8], 128);
}

}  // namespace
}  // namespace queue
