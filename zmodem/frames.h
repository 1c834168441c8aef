// ZMODEM's frames as they go on the line: the constants, the three header forms and the data
// subpackets, with ZDLE escaping by table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zmodem {

constexpr std::uint8_t Zpad = '*';
constexpr std::uint8_t Zdle = 0x18;  // also CAN
constexpr std::uint8_t Can = 0x18;
constexpr std::uint8_t Xon = 0x11;
constexpr std::uint8_t Xoff = 0x13;

// Header forms, after ZPAD ZDLE.
constexpr std::uint8_t Zbin = 'A';
constexpr std::uint8_t Zhex = 'B';
constexpr std::uint8_t Zbin32 = 'C';

// Frame types.
enum FrameType : std::uint8_t {
  Zrqinit = 0,
  Zrinit = 1,
  Zsinit = 2,
  Zack = 3,
  Zfile = 4,
  Zskip = 5,
  Znak = 6,
  Zabort = 7,
  Zfin = 8,
  Zrpos = 9,
  Zdata = 10,
  Zeof = 11,
  Zferr = 12,
  Zcrc = 13,
  Zchallenge = 14,
  Zcompl = 15,
  Zcan = 16,
  Zfreecnt = 17,
  Zcommand = 18,
  Zstderr = 19,
};

// How a data subpacket ends, after ZDLE.
constexpr std::uint8_t Zcrce = 'h';  // frame ends, no answer
constexpr std::uint8_t Zcrcg = 'i';  // frame goes on, no answer
constexpr std::uint8_t Zcrcq = 'j';  // frame goes on, ZACK expected
constexpr std::uint8_t Zcrcw = 'k';  // frame ends, ZACK expected
constexpr std::uint8_t Zrub0 = 'l';  // stands for 0x7F
constexpr std::uint8_t Zrub1 = 'm';  // stands for 0xFF

// The receiver's capabilities, ZRINIT's ZF0.
constexpr std::uint8_t Canfdx = 0x01;
constexpr std::uint8_t Canovio = 0x02;
constexpr std::uint8_t Canbrk = 0x04;
constexpr std::uint8_t Canfc32 = 0x20;
constexpr std::uint8_t Escctl = 0x40;
constexpr std::uint8_t Esc8 = 0x80;

// ZSINIT's ZF0: the sender will escape every control character.
constexpr std::uint8_t Tescctl = 0x40;
// ZFILE's ZF0: a binary file.
constexpr std::uint8_t Zcbin = 1;

// A header's four bytes in line order: ZP0..ZP3, which are ZF3..ZF0.
using HeaderBytes = std::array<std::uint8_t, 4>;
constexpr std::size_t Zf0 = 3;
constexpr std::size_t Zf1 = 2;

HeaderBytes Position_Bytes(std::uint32_t position);
std::uint32_t Position_Of(const HeaderBytes& bytes);

// Writes frames onto the end of a string, escaping as the session agreed. It keeps the last
// byte it wrote, since a CR is escaped after an '@'.
class FrameWriter {
 public:
  FrameWriter();
  // From now on escape every control character too (the receiver's ESCCTL, or ours).
  void Escape_Controls();
  bool Escapes_Controls() const { return EscapeAll_; }

  void Hex_Header(std::string& out, std::uint8_t type, const HeaderBytes& bytes);
  // A binary header, CRC-32 (ZBIN32) or CRC-16 (ZBIN).
  void Binary_Header(std::string& out, std::uint8_t type, const HeaderBytes& bytes, bool crc32);
  // A data subpacket: Data escaped, ZDLE End, the CRC over both; XON after a ZCRCW.
  void Subpacket(std::string& out, const std::uint8_t* data, std::size_t size, std::uint8_t end, bool crc32);

 private:
  // Escapes Size bytes to P, which has room for twice as many; returns the end.
  char* Escape(char* p, const std::uint8_t* data, std::size_t size);
  void Escaped(std::string& out, const std::uint8_t* data, std::size_t size);

  enum Kind : std::uint8_t { Plain, Always, AfterAt };
  std::array<std::uint8_t, 256> Kind_{};
  bool EscapeAll_ = false;
  std::uint8_t Last_ = 0;
};

}  // namespace zmodem
