// The two CRCs of ZMODEM, by table: CRC-16 as XMODEM has it (polynomial 0x1021, from 0, sent
// high byte first) and CRC-32 as Ethernet has it (reflected 0xEDB88320, from all ones,
// complemented at the end, sent low byte first).
#pragma once

#include <cstddef>
#include <cstdint>

namespace zmodem {

std::uint16_t Crc16_Update(std::uint16_t crc, const std::uint8_t* data, std::size_t size);
std::uint16_t Crc16_Update(std::uint16_t crc, std::uint8_t byte);

// Running CRC-32 without the final complement: start from Crc32Start, complement the end.
constexpr std::uint32_t Crc32Start = 0xFFFFFFFFu;
std::uint32_t Crc32_Update(std::uint32_t crc, const std::uint8_t* data, std::size_t size);
std::uint32_t Crc32_Update(std::uint32_t crc, std::uint8_t byte);

}  // namespace zmodem
