// Keyboard and mouse input folded into one 8-bit key code per key. Ordinary characters
// come as themselves; extended keys (a zero character and a scan code) are mapped into
// the upper half of the range; the mouse gives the six codes below.
#pragma once

#include <cstdint>

namespace console {

// Codes of the keys the Manager's lists and editors act on: an extended key gives its scan
// code + 128.
inline constexpr std::uint8_t KeyBackspace = 8;
inline constexpr std::uint8_t KeyTab = 9;
inline constexpr std::uint8_t KeyEnter = 13;
inline constexpr std::uint8_t KeyEsc = 27;
inline constexpr std::uint8_t KeyShiftTab = 143;
inline constexpr std::uint8_t KeyAltE = 146;
inline constexpr std::uint8_t KeyAltD = 160;
inline constexpr std::uint8_t KeyHome = 199;
inline constexpr std::uint8_t KeyUp = 200;
inline constexpr std::uint8_t KeyPgUp = 201;
inline constexpr std::uint8_t KeyLeft = 203;
inline constexpr std::uint8_t KeyRight = 205;
inline constexpr std::uint8_t KeyEnd = 207;
inline constexpr std::uint8_t KeyDown = 208;
inline constexpr std::uint8_t KeyPgDn = 209;
inline constexpr std::uint8_t KeyIns = 210;
inline constexpr std::uint8_t KeyDel = 211;
inline constexpr std::uint8_t KeyCtrlLeft = 243;
inline constexpr std::uint8_t KeyCtrlRight = 244;

inline constexpr std::uint8_t MouseUp = 128;
inline constexpr std::uint8_t MouseDown = 129;
inline constexpr std::uint8_t MouseLeftMove = 130;
inline constexpr std::uint8_t MouseRightMove = 131;
inline constexpr std::uint8_t MouseRightButton = 132;
inline constexpr std::uint8_t MouseLeftButton = 133;

// Program-wide input state.
extern bool MousePresent;
extern std::int16_t MouseRowThreshold;  // text rows the pointer must move beyond
extern std::int16_t MouseColThreshold;  // text columns the pointer must move beyond
extern bool LastKeyExtended;            // last code came from an extended key or the mouse

// Hooks: the idle procedure runs on every poll while Read_Key waits; the key procedure
// sees (and may change) the final code just before Read_Key returns.
using IdleProcedure = void (*)();
using KeyProcedure = void (*)(std::uint8_t& key);
extern IdleProcedure IdleHook;
extern KeyProcedure KeyHook;

// Detects the mouse on the installed device, sets both thresholds to 1 when there is one,
// and sets both hooks to procedures that do nothing. Call after Init_Video.
void Init_Keyboard();
// Back to the state before Init_Keyboard; for tests.
void Reset_Keyboard();

// Shows the page, waits for the next key or mouse code and returns it. Without an
// installed device it returns Esc at once, so callers back out.
std::uint8_t Read_Key();

// The code an extended key's scan code gives, or 0 for a scan code that is discarded.
std::uint8_t Extended_Key_Code(std::uint8_t scan);

}  // namespace console
