/*
 * Finds headers in the receiver's byte stream, one byte at a time, with a state machine that keeps
 * its place between calls. Feed looks for ZPAD and ZDLE, takes the form from the next byte and
 * gathers the decoded body in Body_. Once Wanted_ bytes are in, Complete checks the CRC and gives
 * the header or counts a bad one.
 */
#include "zmodem/header_reader.h"

#include "zmodem/crc.h"

namespace zmodem {

namespace {

int Hex_Value(std::uint8_t byte) {
  if (byte >= '0' && byte <= '9') return byte - '0';
  if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
  if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
  return -1;
}

bool Is_Flow_Control(std::uint8_t byte) { return (byte & 0x7F) == Xon || (byte & 0x7F) == Xoff; }

}  // namespace

std::optional<Header> HeaderReader::Feed(std::uint8_t byte) {
  // Returning before the count can be reset is what makes an abort final.
  if (Cans_ >= 5) return std::nullopt;
  // ZDLE has the same value, so one inside a header counts as well, until the next other byte
  // clears it.
  if (byte == Can) {
    ++Cans_;
  } else {
    Cans_ = 0;
  }
  if (Cans_ >= 5) return std::nullopt;

  switch (Step_) {
    case Step::Idle:
      if ((byte & 0x7F) == Zpad) Step_ = Step::Pad;
      return std::nullopt;
    case Step::Pad:
      if ((byte & 0x7F) == Zpad) return std::nullopt;
      Step_ = byte == Zdle ? Step::PadDle : Step::Idle;
      return std::nullopt;
    case Step::PadDle:
      Form_ = byte & 0x7F;
      Size_ = 0;
      Escaped_ = false;
      HighNibble_ = true;
      if (Form_ == Zhex) {
        Step_ = Step::Hex;
        // Type, four bytes and CRC: 1 + 4 + 2 = 7, or 9 with CRC-32.
        Wanted_ = 7;
      } else if (Form_ == Zbin || Form_ == Zbin32) {
        Step_ = Step::Binary;
        Wanted_ = Form_ == Zbin ? 7 : 9;
      } else {
        // A CAN here starts counting towards an abort, nothing else.
        Step_ = (byte & 0x7F) == Zpad ? Step::Pad : Step::Idle;
      }
      return std::nullopt;
    case Step::Hex: {
      if (Is_Flow_Control(byte)) return std::nullopt;
      const int value = Hex_Value(byte & 0x7F);
      if (value < 0) {
        // A header cut short: this byte may start the next one.
        Step_ = (byte & 0x7F) == Zpad ? Step::Pad : Step::Idle;
        return std::nullopt;
      }
      if (HighNibble_) {
        // Assigned, not or-ed, so an earlier header's bits are cleared: '1' then '8' gives 0x10,
        // then 0x18.
        Body_[Size_] = static_cast<std::uint8_t>(value << 4);
      } else {
        Body_[Size_++] |= static_cast<std::uint8_t>(value);
      }
      HighNibble_ = !HighNibble_;
      return Size_ == Wanted_ ? Complete() : std::nullopt;
    }
    case Step::Binary:
      if (Escaped_) {
        Escaped_ = false;
        if (byte == Zrub0) {
          byte = 0x7F;
        } else if (byte == Zrub1) {
          byte = 0xFF;
        } else if ((byte & 0x60) == 0x40) {
          // Undoes the sender's flip: 0x58 after a ZDLE is 0x18.
          byte ^= 0x40;
        } else {
          // No valid escape, so the header is dropped; a second CAN may belong to an abort and is
          // not counted as bad.
          if (byte != Can) ++BadHeaders_;
          Reset();
          return std::nullopt;
        }
      } else if (byte == Zdle) {
        Escaped_ = true;
        return std::nullopt;
      } else if (Is_Flow_Control(byte)) {
        return std::nullopt;
      }
      Body_[Size_++] = byte;
      return Size_ == Wanted_ ? Complete() : std::nullopt;
  }
  return std::nullopt;
}

std::optional<Header> HeaderReader::Complete() {
  // Changes the step alone; Form_ and Body_ are still needed below.
  Reset();
  bool good;
  if (Form_ == Zbin32) {
    // The CRC-32 of the body and its own (complemented, low byte first) leaves the residue.
    good = Crc32_Update(Crc32Start, Body_, 9) == 0xDEBB20E3u;
  } else {
    // Run over its own two bytes, high byte first, a matching CRC-16 comes to 0.
    good = Crc16_Update(0, Body_, 7) == 0;
  }
  if (!good) {
    ++BadHeaders_;
    return std::nullopt;
  }
  Header header;
  header.Type = Body_[0];
  for (int i = 0; i < 4; ++i) header.Bytes[i] = Body_[1 + i];
  return header;
}

}  // namespace zmodem
