// The console primitives in one include, with their start-up in the required order.
#pragma once

#include "console/keyboard.h"
#include "console/screen_areas.h"
#include "console/string_utilities.h"
#include "console/video.h"

namespace console {

// Install the screen device first (platform::Install_Screen_Device).
inline void Start_Console() {
  Init_Video();
  Init_Keyboard();
  Init_Screen_Areas();
}

// All program-wide console state back to before start-up, with a blank page; for tests.
inline void Reset_Console() {
  Reset_Screen_Areas();
  Reset_Keyboard();
  Reset_Video();
}

}  // namespace console
