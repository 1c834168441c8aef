// The framework reads the keyboard as the BIOS delivers it: an ordinary key is its
// character, an extended key the code 0 and then, at the next read, its scan code. The
// mouse does not reach these reads. Every wait shows the page first.
#pragma once

#include <cstdint>

namespace ui {

inline constexpr std::uint8_t CharEnter = 13;
inline constexpr std::uint8_t CharEsc = 27;

inline constexpr std::uint8_t ScanUp = 72;
inline constexpr std::uint8_t ScanLeft = 75;
inline constexpr std::uint8_t ScanRight = 77;
inline constexpr std::uint8_t ScanDown = 80;

// One key press taken whole: an ordinary key's character, or an extended key's scan code.
struct KeyPress {
  std::uint8_t Code = 0;
  bool Extended = false;
};

// True when a key is waiting (a pending scan code counts).
bool Key_Pressed();
// Waits for and returns the next character, or the pending scan code after a 0. Without
// an installed screen device it returns Esc, so callers back out.
std::uint8_t Read_Char();
// Waits for one key press and consumes it whole, an extended key's scan code included, so
// that a scan code is never taken for a character. Without a device: Esc, not extended.
KeyPress Read_Key_Press();
// Waits for one key press and consumes it whole.
void Wait_Key();
// Forgets a pending scan code; for tests.
void Reset_Keys();

}  // namespace ui
