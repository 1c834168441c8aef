// Where the Manager stopped with a runtime error: one number per file step that ends the
// program when it fails, for whoever reads a stop in a test or a debugger. The screen save
// stack's own steps are 0x51 to 0x54 (ui/save_stack.cpp).
#pragma once

#include <cstdint>

namespace manager {

// Add Files appending its entry to the queue file: size, seek, write.
inline constexpr std::uint16_t SiteAppendSize = 0x0421;
inline constexpr std::uint16_t SiteAppendSeek = 0x0422;
inline constexpr std::uint16_t SiteAppendWrite = 0x0423;

}  // namespace manager
