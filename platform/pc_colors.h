// PC text colours (blue before red) against ANSI colour numbers (red before blue).
#pragma once

#include <array>
#include <cstdint>

namespace platform {

// PC colour 0-7 to ANSI colour 0-7; the same table maps back, since the permutation only
// swaps blue with red and cyan with brown.
inline constexpr std::array<std::uint8_t, 8> AnsiColor = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace platform
