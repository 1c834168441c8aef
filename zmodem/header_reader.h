// Reads the receiver's bytes into headers: hex, binary with CRC-16 and binary with CRC-32,
// each taken only when its CRC holds. Everything between headers (line noise, XON and
// XOFF, the CR LF after a hex header) is passed over; five CANs in a row are the receiver's
// abort, wherever they come.
#pragma once

#include <cstdint>
#include <optional>

#include "zmodem/frames.h"

namespace zmodem {

struct Header {
  std::uint8_t Type = 0;
  HeaderBytes Bytes{};
};

class HeaderReader {
 public:
  // One byte of the receiver's: a header when it completes one.
  std::optional<Header> Feed(std::uint8_t byte);
  // Whether the receiver has sent its abort; stays so.
  bool Aborted() const { return Cans_ >= 5; }
  // Headers dropped because their CRC did not hold.
  std::uint32_t Bad_Headers() const { return BadHeaders_; }

 private:
  enum class Step : std::uint8_t { Idle, Pad, PadDle, Hex, Binary };
  std::optional<Header> Complete();
  void Reset() { Step_ = Step::Idle; }

  Step Step_ = Step::Idle;
  std::uint8_t Form_ = 0;
  bool Escaped_ = false;  // a ZDLE was read inside a binary header
  bool HighNibble_ = true;
  std::uint8_t Body_[9] = {};
  unsigned Size_ = 0;
  unsigned Wanted_ = 0;
  unsigned Cans_ = 0;
  std::uint32_t BadHeaders_ = 0;
};

}  // namespace zmodem
