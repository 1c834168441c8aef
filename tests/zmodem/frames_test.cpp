/*
 * Checks the bottom layer of the ZMODEM code: the two CRCs, the frames FrameWriter puts on the
 * line and the headers HeaderReader takes off it. Fixed frames are compared byte for byte with
 * literals, while longer data goes through test::WireDecoder, which must find the CRCs good and
 * give the data back. The reader tests feed it the writer's own headers, whole, altered or buried
 * in noise, one byte at a time. A HeaderReader keeps state between bytes, so each case gets a
 * fresh one.
 */
#include "zmodem/crc.h"
#include "zmodem/frames.h"
#include "zmodem/header_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/zmodem/wire_decoder.h"

namespace zmodem {
namespace {

using namespace std::string_literals;

// The cast to unsigned char makes 0x8A print as 138 and not as -118 where char is signed.
std::string Printable(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) out += std::to_string(static_cast<unsigned char>(c)) + " ";
  return out;
}

const std::uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

TEST(ZmodemCrc, CheckValuesAndTheirResidues) {
  const std::string check = "123456789";
  // Crc16_Update starts from 0 and returns the finished CRC, whereas Crc32_Update returns the bare
  // register, which has to be complemented at the end.
  EXPECT_EQ(Crc16_Update(0, Bytes(check), check.size()), 0x31C3);
  EXPECT_EQ(~Crc32_Update(Crc32Start, Bytes(check), check.size()), 0xCBF43926u);
  // The eight-at-a-time path and the byte path agree at every length and alignment.
  std::string data;
  for (int i = 0; i < 100; ++i) data += static_cast<char>(i * 37 + 11);
  for (std::size_t start = 0; start < 8; ++start) {
    // Sizes 0, 7, 14, ... 49 leave 0, 7, 6, ... 1 over after whole groups of eight, so each length
    // of tail is met at all eight starting offsets.
    for (std::size_t size = 0; start + size <= data.size(); size += 7) {
      EXPECT_EQ(~Crc32_Update(Crc32Start, Bytes(data) + start, size), test::Slow_Crc32(data.substr(start, size)));
    }
  }
}

// Byte strings worked out by hand from the protocol's description.
TEST(ZmodemFrames, FixedFramesAsOnTheLine) {
  FrameWriter writer;
  std::string out;
  writer.Hex_Header(out, Zrqinit, {});
  // The type and the four position bytes are zero, and so is their CRC. The literal is split
  // before B because a hex escape would swallow it as one more digit.
  EXPECT_EQ(out, "**\x18" "B00000000000000\r\x8a\x11") << Printable(out);

  out.clear();
  writer.Hex_Header(out, Zfin, {});
  // Unlike the ZRQINIT above, ZFIN ends without the XON (0x11).
  EXPECT_EQ(out, "**\x18" "B0800000000022d\r\x8a") << Printable(out);

  // ZFILE with ZF0 = ZCBIN, CRC-32 0x44A5614B sent low byte first.
  out.clear();
  writer.Binary_Header(out, Zfile, {0, 0, 0, Zcbin}, true);
  EXPECT_EQ(out, "*\x18" "C\x04\x00\x00\x00\x01\x4b\x61\xa5\x44"s) << Printable(out);

  // ZDLE and XON escaped, CR only after '@'; CRC-16 0x48AE over the data and 'h'.
  out.clear();
  const std::string data = "\x18\x11@\r" "A\r\x7f";
  writer.Subpacket(out, Bytes(data), data.size(), Zcrce, false);
  EXPECT_EQ(out, "\x18\x58\x18\x51@\x18\x4d" "A\r\x7f\x18h\x48\xae") << Printable(out);
}

TEST(ZmodemFrames, EscapesExactlyTheBytesItMust) {
  for (const bool all : {false, true}) {
    FrameWriter writer;
    if (all) writer.Escape_Controls();
    for (unsigned byte = 0; byte < 256; ++byte) {
      const std::uint8_t one = static_cast<std::uint8_t>(byte);
      std::string out;
      writer.Subpacket(out, &one, 1, Zcrcg, true);
      const bool escaped = out[0] == 0x18;
      // Bit 7 is ignored: 0x91 is escaped just as 0x11 is, and goes out as 0x18 0xD1.
      const unsigned low = byte & 0x7F;
      bool expected = low == 0x18 || low == 0x10 || low == 0x11 || low == 0x13;
      if (all) expected = expected || (byte & 0x60) == 0;
      EXPECT_EQ(escaped, expected) << "byte " << byte << (all ? " escaping controls" : "");
      if (escaped) {
        EXPECT_EQ(static_cast<std::uint8_t>(out[1]), byte ^ 0x40);
      }
    }
  }
}

TEST(ZmodemFrames, SubpacketsDecodeWithTheirCrc) {
  std::string data;
  for (int i = 0; i < 2000; ++i) data += static_cast<char>((i * 7919) >> 3);
  for (const bool crc32 : {false, true}) {
    FrameWriter writer;
    std::string out;
    writer.Binary_Header(out, Zdata, Position_Bytes(0x12345678), crc32);
    writer.Subpacket(out, Bytes(data), 1000, Zcrcg, crc32);
    writer.Subpacket(out, Bytes(data) + 1000, 1000, Zcrcw, crc32);
    test::WireDecoder decoder;
    const auto frames = decoder.Feed(out);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_TRUE(frames[0].CrcGood);
    EXPECT_EQ(frames[0].Position(), 0x12345678u);
    EXPECT_TRUE(frames[1].CrcGood && frames[2].CrcGood);
    EXPECT_EQ(frames[1].Data + frames[2].Data, data);
    EXPECT_EQ(frames[2].End, 'k');
  }
}

std::vector<Header> Read_All(HeaderReader& reader, const std::string& bytes) {
  std::vector<Header> headers;
  for (const char c : bytes) {
    if (const auto header = reader.Feed(static_cast<std::uint8_t>(c))) headers.push_back(*header);
  }
  return headers;
}

TEST(ZmodemHeaderReader, ReadsEveryFormThroughNoise) {
  FrameWriter writer;
  std::string hex, bin16, bin32;
  writer.Hex_Header(hex, Zrpos, Position_Bytes(0x00123456));
  writer.Binary_Header(bin16, Zrpos, Position_Bytes(0x11131018), false);  // bytes to escape
  writer.Binary_Header(bin32, Zrpos, Position_Bytes(0x8D7F1891), true);
  std::string upper = hex;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string withXon = hex;
  withXon.insert(8, "\x11");
  std::string corrupt = hex;
  // Index 10 is the first digit of the third position byte, 0x12, so the 1 becomes 0 and the CRC
  // no longer fits.
  corrupt[10] = corrupt[10] == '0' ? '1' : '0';
  struct Case {
    std::string In;
    std::vector<std::uint32_t> Positions;
  };
  // In the last case a hex header breaks off after nine characters, and the binary one behind it
  // must still be found.
  for (const Case& c : {Case{"garbage\r\n\x8a*" + hex, {0x123456}}, Case{upper, {0x123456}},
                        Case{withXon, {0x123456}}, Case{corrupt + hex, {0x123456}}, Case{bin16, {0x11131018}},
                        Case{"\x11" + bin32 + "\x13" + hex, {0x8D7F1891, 0x123456}},
                        Case{hex.substr(0, 9) + bin32, {0x8D7F1891}}}) {
    HeaderReader reader;
    std::vector<std::uint32_t> positions;
    for (const Header& header : Read_All(reader, c.In)) {
      EXPECT_EQ(header.Type, Zrpos);
      positions.push_back(Position_Of(header.Bytes));
    }
    EXPECT_EQ(positions, c.Positions) << Printable(c.In);
  }
}

TEST(ZmodemHeaderReader, FiveCansInARowAreTheReceiversAbort) {
  struct Case {
    std::string In;
    bool Aborted;
  };
  // The A breaks the run, so five CANs in all do not count as an abort.
  for (const Case& c : {Case{"\x18\x18\x18\x18\x18", true}, Case{"**\x18\x18\x18\x18\x18\x08\x08", true},
                        Case{"\x18\x18\x18\x18" "A\x18", false}, Case{"\x18\x18\x18\x18", false}}) {
    HeaderReader reader;
    Read_All(reader, c.In);
    EXPECT_EQ(reader.Aborted(), c.Aborted) << Printable(c.In);
  }
}

}  // namespace
}  // namespace zmodem
