/*
 * Computes CRC-16 with polynomial 0x1021, high bit first, and CRC-32 with the reflected polynomial
 * 0xEDB88320, low bit first, from tables built at compile time. Data may be split over several
 * calls by passing each result into the next. The start value and any final inversion are left to
 * the caller.
 */
#include "zmodem/crc.h"

#include <array>

namespace zmodem {

namespace {

constexpr std::array<std::uint16_t, 256> Make_Crc16_Table() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    // The byte starts in the high half because bits leave at the top: entry 1 reaches 0x8000 after
    // seven shifts, and the eighth makes it 0x1021.
    std::uint16_t crc = static_cast<std::uint16_t>(i << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    table[i] = crc;
  }
  return table;
}

// Eight tables, so that CRC-32 takes eight bytes a step (slicing by 8): the data subpackets
// of a fast line pass through it once each.
constexpr std::array<std::array<std::uint32_t, 256>, 8> Make_Crc32_Tables() {
  std::array<std::array<std::uint32_t, 256>, 8> tables{};
  for (unsigned i = 0; i < 256; ++i) {
    std::uint32_t crc = i;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    tables[0][i] = crc;
  }
  // Table t holds the effect of a byte followed by t zero bytes; each builds on the one before and
  // on a complete table 0.
  for (unsigned i = 0; i < 256; ++i) {
    for (unsigned t = 1; t < 8; ++t) {
      const std::uint32_t before = tables[t - 1][i];
      tables[t][i] = (before >> 8) ^ tables[0][before & 0xFF];
    }
  }
  return tables;
}

constexpr auto Crc16Table = Make_Crc16_Table();
constexpr auto Crc32Tables = Make_Crc32_Tables();

}  // namespace

std::uint16_t Crc16_Update(std::uint16_t crc, std::uint8_t byte) {
  return static_cast<std::uint16_t>((crc << 8) ^ Crc16Table[((crc >> 8) ^ byte) & 0xFF]);
}

std::uint16_t Crc16_Update(std::uint16_t crc, const std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) crc = Crc16_Update(crc, data[i]);
  return crc;
}

std::uint32_t Crc32_Update(std::uint32_t crc, std::uint8_t byte) {
  return (crc >> 8) ^ Crc32Tables[0][(crc ^ byte) & 0xFF];
}

std::uint32_t Crc32_Update(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
  const auto& t = Crc32Tables;
  while (size >= 8) {
    // Joining the bytes by shifts keeps the result independent of the machine's byte order.
    const std::uint32_t low = crc ^ (static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                                     static_cast<std::uint32_t>(data[2]) << 16 |
                                     static_cast<std::uint32_t>(data[3]) << 24);
    // The first byte has seven more after it and so uses table 7; the last uses table 0.
    crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
          t[3][data[4]] ^ t[2][data[5]] ^ t[1][data[6]] ^ t[0][data[7]];
    data += 8;
    size -= 8;
  }
  for (std::size_t i = 0; i < size; ++i) crc = Crc32_Update(crc, data[i]);
  return crc;
}

}  // namespace zmodem
