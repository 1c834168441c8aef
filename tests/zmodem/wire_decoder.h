// Reads what the sender put on the line back into frames, with CRCs worked out bit by bit
// here rather than by the tables under test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zmodem::test {

inline std::uint16_t Slow_Crc16(const std::string& bytes) {
  std::uint16_t crc = 0;
  for (const char c : bytes) {
    crc ^= static_cast<std::uint16_t>(static_cast<std::uint8_t>(c) << 8);
    for (int bit = 0; bit < 8; ++bit) crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

inline std::uint32_t Slow_Crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= static_cast<std::uint8_t>(c);
    for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

struct Frame {
  enum Kind { Raw, Header, Subpacket } What = Raw;
  char Form = 0;           // 'A', 'B' or 'C' for a header; 'A' or 'C' for a subpacket's CRC
  std::uint8_t Type = 0;
  std::uint8_t Bytes[4] = {};
  std::string Data;        // a subpacket's data, or raw bytes outside frames
  char End = 0;            // a subpacket's end
  std::string Wire;        // the bytes as they were on the line
  bool CrcGood = false;

  std::uint32_t Position() const {
    return Bytes[0] | Bytes[1] << 8 | Bytes[2] << 16 | static_cast<std::uint32_t>(Bytes[3]) << 24;
  }
};

// Fed the sender's bytes in any pieces; frames come out once whole.
class WireDecoder {
 public:
  std::vector<Frame> Feed(const std::string& bytes) {
    Buffer_ += bytes;
    std::vector<Frame> frames;
    for (;;) {
      Frame frame;
      const std::size_t used = Next(frame);
      if (used == 0) break;
      frame.Wire = Buffer_.substr(0, used);
      Buffer_.erase(0, used);
      if (frame.What == Frame::Raw && !frames.empty() && frames.back().What == Frame::Raw) {
        frames.back().Data += frame.Data;
        frames.back().Wire += frame.Wire;
      } else {
        frames.push_back(frame);
      }
    }
    return frames;
  }

  // What is in flight is dropped; headers are looked for again.
  void Resync() {
    Buffer_.clear();
    InData_ = false;
  }

 private:
  static bool Has_Data(std::uint8_t type) { return type == 2 || type == 4 || type == 10; }

  // Reads Count unescaped bytes from At; the bytes consumed, or 0 when more are needed.
  std::size_t Unescape(std::size_t at, std::size_t count, std::string& out) const {
    std::size_t i = at;
    while (out.size() < count) {
      if (i >= Buffer_.size()) return 0;
      std::uint8_t c = static_cast<std::uint8_t>(Buffer_[i++]);
      if (c == 0x18) {
        if (i >= Buffer_.size()) return 0;
        c = static_cast<std::uint8_t>(Buffer_[i++]);
        c = c == 'l' ? 0x7F : c == 'm' ? 0xFF : c ^ 0x40;
      }
      out += static_cast<char>(c);
    }
    return i - at;
  }

  std::size_t Next(Frame& frame) {
    if (Buffer_.empty()) return 0;
    if (InData_) return Next_Subpacket(frame);
    if (Buffer_.compare(0, 4, "**\x18" "B") == 0) {
      if (Buffer_.size() < 4 + 14 + 2) return 0;
      std::string body;
      for (int i = 0; i < 7; ++i) body += static_cast<char>(std::stoi(Buffer_.substr(4 + 2 * i, 2), nullptr, 16));
      frame.What = Frame::Header;
      frame.Form = 'B';
      frame.Type = static_cast<std::uint8_t>(body[0]);
      for (int i = 0; i < 4; ++i) frame.Bytes[i] = static_cast<std::uint8_t>(body[1 + i]);
      frame.CrcGood = Slow_Crc16(body) == 0;
      std::size_t used = 18;
      if (Buffer_.compare(used, 2, "\r\x8a") == 0) used += 2;
      if (used < Buffer_.size() && Buffer_[used] == 0x11) ++used;
      return used;
    }
    if (Buffer_.size() >= 3 && Buffer_[0] == '*' && Buffer_[1] == 0x18 && (Buffer_[2] == 'A' || Buffer_[2] == 'C')) {
      const bool crc32 = Buffer_[2] == 'C';
      std::string body;
      const std::size_t used = Unescape(3, crc32 ? 9 : 7, body);
      if (used == 0) return 0;
      frame.What = Frame::Header;
      frame.Form = Buffer_[2];
      frame.Type = static_cast<std::uint8_t>(body[0]);
      for (int i = 0; i < 4; ++i) frame.Bytes[i] = static_cast<std::uint8_t>(body[1 + i]);
      frame.CrcGood = crc32 ? Slow_Crc32(body.substr(0, 5)) == Crc32_Of_Tail(body.substr(5))
                            : Slow_Crc16(body) == 0;
      InData_ = Has_Data(frame.Type);
      DataCrc32_ = crc32;
      return 3 + used;
    }
    // Wait for a whole header lead-in before taking a '*' as plain bytes.
    if (Buffer_[0] == '*' && Buffer_.size() < 4) return 0;
    frame.What = Frame::Raw;
    frame.Data = Buffer_.substr(0, 1);
    return 1;
  }

  static std::uint32_t Crc32_Of_Tail(const std::string& tail) {
    std::uint32_t crc = 0;
    for (int i = 0; i < 4; ++i) crc |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(tail[i])) << (8 * i);
    return crc;
  }

  std::size_t Next_Subpacket(Frame& frame) {
    std::string data;
    std::size_t i = 0;
    for (;;) {
      if (i >= Buffer_.size()) return 0;
      std::uint8_t c = static_cast<std::uint8_t>(Buffer_[i++]);
      if (c != 0x18) {
        data += static_cast<char>(c);
        continue;
      }
      if (i >= Buffer_.size()) return 0;
      c = static_cast<std::uint8_t>(Buffer_[i++]);
      if (c == 0x18) {
        // The cancel sequence cuts the subpacket short: the rest is plain bytes.
        InData_ = false;
        frame.What = Frame::Raw;
        frame.Data = Buffer_.substr(0, i - 2);
        return i - 2 == 0 ? Next(frame) : i - 2;
      }
      if (c >= 'h' && c <= 'k') {
        frame.End = static_cast<char>(c);
        break;
      }
      data += static_cast<char>(c == 'l' ? 0x7F : c == 'm' ? 0xFF : c ^ 0x40);
    }
    std::string crc;
    const std::size_t used = Unescape(i, DataCrc32_ ? 4 : 2, crc);
    if (used == 0) return 0;
    i += used;
    frame.What = Frame::Subpacket;
    frame.Form = DataCrc32_ ? 'C' : 'A';
    frame.Data = data;
    const std::string covered = data + frame.End;
    frame.CrcGood = DataCrc32_ ? Slow_Crc32(covered) == Crc32_Of_Tail(crc) : Slow_Crc16(covered + crc) == 0;
    if (frame.End == 'h' || frame.End == 'k') InData_ = false;
    if (frame.End == 'k' && i < Buffer_.size() && Buffer_[i] == 0x11) ++i;
    return i;
  }

  std::string Buffer_;
  bool InData_ = false;
  bool DataCrc32_ = false;
};

}  // namespace zmodem::test
