#include "console/keyboard.h"

#include <array>

#include "console/video.h"
#include "platform/screen_device.h"

namespace console {

bool MousePresent = false;
std::int16_t MouseRowThreshold = 0;
std::int16_t MouseColThreshold = 0;
bool LastKeyExtended = false;

namespace {

void Idle_Nothing() {}
void Key_Nothing(std::uint8_t&) {}

// The pointer is put back here at the start of every Read_Key, so movement is measured
// from this cell over one wait. The driver reads it back one cell up and left (39, 12),
// since its cells count from 0.
constexpr int CentreColumn = 40;
constexpr int CentreRow = 13;
constexpr int CellPixels = 8;
constexpr int ButtonWaitMs = 200;
// How long one poll waits for input while the mouse or an idle procedure needs polling.
constexpr int PollMs = 5;

struct ScanRange {
  std::uint8_t First, Last;
  int Offset;  // added to the scan code
};

// Extended keys the Manager knows; every other scan code is discarded. S + 128 would not
// fit a byte from 80h up, so those take S + 6, and Ctrl-F11, Ctrl-F12, Alt-F11 and Alt-F12
// share 143 to 146 with Shift-Tab, Alt-Q, Alt-W and Alt-E.
constexpr std::array<ScanRange, 10> ScanRanges{{
    {0x0F, 0x0F, 128},  // Shift-Tab
    {0x10, 0x19, 128},  // Alt-Q .. Alt-P
    {0x1E, 0x26, 128},  // Alt-A .. Alt-L
    {0x2C, 0x32, 128},  // Alt-Z .. Alt-M
    {0x3B, 0x44, 128},  // F1 .. F10
    {0x47, 0x49, 128},  // Home, Up, PgUp
    {0x4B, 0x4B, 128},  // Left
    {0x4D, 0x4D, 128},  // Right
    {0x4F, 0x7F, 128},  // End .. Alt-8
    {0x80, 0x8C, 6},    // Alt-9 .. Alt-F12
}};

constexpr std::array<std::uint8_t, 256> Build_Scan_Table() {
  std::array<std::uint8_t, 256> table{};
  for (const ScanRange& range : ScanRanges)
    for (int scan = range.First; scan <= range.Last; ++scan)
      table[scan] = static_cast<std::uint8_t>(scan + range.Offset);
  return table;
}

constexpr std::array<std::uint8_t, 256> ScanTable = Build_Scan_Table();

// A button code, once the 200 ms wait has passed and the driver's press count for that
// button is drained, so one press gives one code. The release that came during the wait
// is taken in first, as the driver would have seen it.
std::uint8_t Button_Code(platform::ScreenDevice& device, int button, std::uint8_t code) {
  Show_Screen();
  device.Delay(ButtonWaitMs);
  device.Poll_Input(0);
  while (device.Mouse_Presses(button) != 0) {
  }
  return code;
}

// One look at the mouse: the code it gives, or 0.
std::uint8_t Poll_Mouse(platform::ScreenDevice& device) {
  const platform::MouseState state = device.Mouse_State();
  const int x = state.PixelX / CellPixels;
  const int y = state.PixelY / CellPixels;

  std::uint8_t code = 0;
  if (state.Left && !state.Right) {
    code = Button_Code(device, platform::MouseLeft, MouseLeftButton);
  } else if (state.Right && !state.Left) {
    code = Button_Code(device, platform::MouseRight, MouseRightButton);
  }

  if (y - CentreRow > MouseRowThreshold) {
    code = MouseDown;
  } else if (CentreRow - y > MouseRowThreshold) {
    code = MouseUp;
  } else if (x - CentreColumn > MouseColThreshold) {
    code = MouseRightMove;
  } else if (CentreColumn - x > MouseColThreshold) {
    code = MouseLeftMove;
  }
  return code;
}

platform::BiosKey Wait_For_Key(platform::ScreenDevice& device) {
  while (!device.Poll_Input(-1)) {
  }
  return device.Take_Key();
}

}  // namespace

IdleProcedure IdleHook = Idle_Nothing;
KeyProcedure KeyHook = Key_Nothing;

std::uint8_t Extended_Key_Code(std::uint8_t scan) { return ScanTable[scan]; }

void Init_Keyboard() {
  platform::ScreenDevice* device = platform::Installed_Screen_Device();
  MousePresent = device != nullptr && device->Mouse_Reset();
  if (MousePresent) {
    MouseRowThreshold = 1;
    MouseColThreshold = 1;
  }
  IdleHook = Idle_Nothing;
  KeyHook = Key_Nothing;
}

void Reset_Keyboard() {
  MousePresent = false;
  MouseRowThreshold = 0;
  MouseColThreshold = 0;
  LastKeyExtended = false;
  IdleHook = Idle_Nothing;
  KeyHook = Key_Nothing;
}

std::uint8_t Read_Key() {
  platform::ScreenDevice* device = platform::Installed_Screen_Device();
  if (device == nullptr) {
    LastKeyExtended = false;
    return 27;
  }

  if (MousePresent) {
    device->Mouse_Place(CentreColumn * CellPixels - 1, CentreRow * CellPixels - 1);
  }
  Show_Screen();

  // With nothing to poll but the keyboard, the wait needs no time limit.
  const bool keyboardOnly = !MousePresent && IdleHook == Idle_Nothing;
  std::uint8_t code = 0;
  for (;;) {
    IdleHook();
    // Whatever an idle procedure draws must appear while the wait goes on.
    if (IdleHook != Idle_Nothing) Show_Screen();
    if (MousePresent) code = Poll_Mouse(*device);
    if (code != 0) break;
    if (device->Poll_Input(keyboardOnly ? -1 : PollMs)) break;
  }

  if (code != 0) {
    LastKeyExtended = true;
  } else {
    for (;;) {
      const platform::BiosKey key = Wait_For_Key(*device);
      if (key.Char != 0) {
        code = key.Char;
        LastKeyExtended = false;
        break;
      }
      LastKeyExtended = true;
      code = Extended_Key_Code(key.Scan);
      if (code != 0) break;
    }
  }

  KeyHook(code);
  return code;
}

}  // namespace console
