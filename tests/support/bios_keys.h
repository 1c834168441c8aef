// Keys as the keyboard delivers them (a character, or 0 and a scan code), named for tests,
// and queued on a headless device.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "platform/headless_device.h"

namespace test_support {

// Scan codes that arrive with a character of 0. They equal the codes of capital letters (0x48 is
// also 'H'), so the 0 is what tells Up from a typed H.
inline constexpr std::uint8_t ScanHome = 0x47, ScanUp = 0x48, ScanPgUp = 0x49, ScanLeft = 0x4B,
                              ScanRight = 0x4D, ScanEnd = 0x4F, ScanDown = 0x50, ScanPgDn = 0x51;

inline constexpr platform::BiosKey Key(char ch) { return {static_cast<std::uint8_t>(ch), 0}; }
inline constexpr platform::BiosKey Scan(std::uint8_t scan) { return {0, scan}; }

inline constexpr platform::BiosKey Enter = Key(13);
inline constexpr platform::BiosKey Esc = Key(27);
inline constexpr platform::BiosKey Space = Key(' ');
inline constexpr platform::BiosKey Up = Scan(ScanUp);
inline constexpr platform::BiosKey Down = Scan(ScanDown);
inline constexpr platform::BiosKey Left = Scan(ScanLeft);
inline constexpr platform::BiosKey Right = Scan(ScanRight);

inline void Queue_Keys(platform::HeadlessDevice& device, std::span<const platform::BiosKey> keys) {
  for (const platform::BiosKey& key : keys) device.Queue_Key(key);
}
// Lets a call give its keys in braces. The span made here picks the overload above and points into
// the list's array, which lives until the call ends.
inline void Queue_Keys(platform::HeadlessDevice& device, std::initializer_list<platform::BiosKey> keys) {
  Queue_Keys(device, std::span(keys.begin(), keys.size()));
}

}  // namespace test_support
