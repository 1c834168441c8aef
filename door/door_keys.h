// The key bytes and scan codes the door's loops read; an extended key arrives as 0, then
// its scan code.
#pragma once

#include <cstdint>

namespace door {

inline constexpr std::uint8_t KeyEnter = 13;
inline constexpr std::uint8_t KeyEsc = 27;
inline constexpr std::uint8_t KeySpace = 32;

inline constexpr std::uint8_t ScanUp = 72;
inline constexpr std::uint8_t ScanLeft = 75;
inline constexpr std::uint8_t ScanRight = 77;
inline constexpr std::uint8_t ScanDown = 80;
inline constexpr std::uint8_t ScanCtrlPgDn = 118;
inline constexpr std::uint8_t ScanCtrlPgUp = 132;

}  // namespace door
