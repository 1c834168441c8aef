// The PC speaker's tones. The terminal has only its bell, so a tone rings it once; the pitch
// and length are kept in the calls for what they meant, and nothing waits.
#pragma once

#include <cstdint>

namespace console {

void Sound_Tone(std::uint16_t hertz, std::uint16_t milliseconds);

}  // namespace console
