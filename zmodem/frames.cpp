/*
 * Turns header fields and file data into the bytes that go on the line, appended to the caller's
 * string. Binary headers and subpackets take their CRC over the plain bytes first, and then Escape
 * puts data and CRC through the Kind_ table. Hex headers skip that step, since hex digits need no
 * escaping. Last_ carries the last byte written from one call to the next, so frames must be built
 * in the order they are sent.
 */
#include "zmodem/frames.h"

#include "zmodem/crc.h"

namespace zmodem {

// Low byte first: 0x12345678 becomes 78 56 34 12.
HeaderBytes Position_Bytes(std::uint32_t position) {
  return {static_cast<std::uint8_t>(position), static_cast<std::uint8_t>(position >> 8),
          static_cast<std::uint8_t>(position >> 16), static_cast<std::uint8_t>(position >> 24)};
}

std::uint32_t Position_Of(const HeaderBytes& bytes) {
  // Widened before the shift: left as an int, a top byte of 0x80 or more would be shifted into the
  // sign bit.
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

FrameWriter::FrameWriter() {
  // Always escaped: ZDLE itself, and what modems and terminal servers take as flow control
  // (DLE, XON, XOFF), in both parities. CR only after '@', for the packet networks that read
  // "@ CR" as a command.
  for (std::uint8_t byte : {0x18, 0x10, 0x11, 0x13, 0x98, 0x90, 0x91, 0x93}) Kind_[byte] = Always;
  Kind_[0x0D] = AfterAt;
  Kind_[0x8D] = AfterAt;
}

void FrameWriter::Escape_Controls() {
  EscapeAll_ = true;
  // Bits 5 and 6 both clear picks 0x00 to 0x1F and 0x80 to 0x9F. This also turns CR from AfterAt
  // to Always.
  for (unsigned byte = 0; byte < 256; ++byte) {
    if ((byte & 0x60) == 0) Kind_[byte] = Always;
  }
}

char* FrameWriter::Escape(char* p, const std::uint8_t* data, std::size_t size) {
  std::uint8_t last = Last_;
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t byte = data[i];
    const std::uint8_t kind = Kind_[byte];
    // The mask makes 0xC0 count as '@' too. After either, CR (0x0D) goes out as ZDLE 0x4D.
    if (kind == Plain || (kind == AfterAt && (last & 0x7F) != '@')) [[likely]] {
      *p++ = static_cast<char>(byte);
      last = byte;
    } else {
      *p++ = static_cast<char>(Zdle);
      last = static_cast<std::uint8_t>(byte ^ 0x40);
      *p++ = static_cast<char>(last);
    }
  }
  Last_ = last;
  return p;
}

void FrameWriter::Escaped(std::string& out, const std::uint8_t* data, std::size_t size) {
  const std::size_t start = out.size();
  // Room for the worst case, every byte escaped, then cut back to what was written.
  out.resize(start + 2 * size);
  char* end = Escape(out.data() + start, data, size);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

void FrameWriter::Hex_Header(std::string& out, std::uint8_t type, const HeaderBytes& bytes) {
  static constexpr char Digits[] = "0123456789abcdef";
  const std::uint8_t body[5] = {type, bytes[0], bytes[1], bytes[2], bytes[3]};
  // The CRC is over the five byte values, not over their hex digits.
  const std::uint16_t crc = Crc16_Update(0, body, sizeof body);
  const std::uint8_t all[7] = {body[0], body[1], body[2], body[3], body[4],
                               static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc)};
  out += "**";
  out += static_cast<char>(Zdle);
  out += static_cast<char>(Zhex);
  for (std::uint8_t byte : all) {
    out += Digits[byte >> 4];
    out += Digits[byte & 0x0F];
  }
  // CR and LF with its high bit set, as receivers expect; XON restarts a line the receiver's
  // XOFF may have stopped, except after the headers that end a session or answer one.
  out += '\r';
  out += static_cast<char>(0x8A);
  if (type != Zfin && type != Zack) out += static_cast<char>(Xon);
  Last_ = 0x8A;
}

void FrameWriter::Binary_Header(std::string& out, std::uint8_t type, const HeaderBytes& bytes, bool crc32) {
  std::uint8_t all[9] = {type, bytes[0], bytes[1], bytes[2], bytes[3]};
  std::size_t size = 5;
  if (crc32) {
    const std::uint32_t crc = ~Crc32_Update(Crc32Start, all, 5);
    for (int i = 0; i < 4; ++i) all[size++] = static_cast<std::uint8_t>(crc >> (8 * i));
  } else {
    const std::uint16_t crc = Crc16_Update(0, all, 5);
    all[size++] = static_cast<std::uint8_t>(crc >> 8);
    all[size++] = static_cast<std::uint8_t>(crc);
  }
  out += static_cast<char>(Zpad);
  out += static_cast<char>(Zdle);
  out += static_cast<char>(crc32 ? Zbin32 : Zbin);
  // Set before Escaped runs, which judges its first byte by what precedes it on the line.
  Last_ = crc32 ? Zbin32 : Zbin;
  Escaped(out, all, size);
}

void FrameWriter::Subpacket(std::string& out, const std::uint8_t* data, std::size_t size, std::uint8_t end,
                            bool crc32) {
  std::uint8_t tail[4];
  std::size_t tailSize = 0;
  if (crc32) {
    // The end byte counts in the CRC, the ZDLE before it does not.
    const std::uint32_t crc = ~Crc32_Update(Crc32_Update(Crc32Start, data, size), end);
    for (int i = 0; i < 4; ++i) tail[tailSize++] = static_cast<std::uint8_t>(crc >> (8 * i));
  } else {
    const std::uint16_t crc = Crc16_Update(Crc16_Update(0, data, size), end);
    tail[tailSize++] = static_cast<std::uint8_t>(crc >> 8);
    tail[tailSize++] = static_cast<std::uint8_t>(crc);
  }
  const std::size_t start = out.size();
  // The most it can take: 1024 bytes with CRC-32 need 2048 + 2 + 8 + 1 = 2059.
  out.resize(start + 2 * size + 2 + 2 * tailSize + 1);
  char* p = Escape(out.data() + start, data, size);
  *p++ = static_cast<char>(Zdle);
  *p++ = static_cast<char>(end);
  // The CRC's first byte follows the end byte on the line, not the data.
  Last_ = end;
  p = Escape(p, tail, tailSize);
  if (end == Zcrcw) {
    *p++ = static_cast<char>(Xon);
    Last_ = Xon;
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
}

}  // namespace zmodem
