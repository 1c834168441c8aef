/*
 * Turns the installed device's key events into character reads, with ScanPending and PendingScan
 * carrying an extended key's second half from one Read_Char call to the next.
 */
#include "ui/keys.h"

#include "console/video.h"
#include "platform/screen_device.h"

namespace ui {
namespace {

// The scan code of an extended key, delivered by the read after its 0.
bool ScanPending = false;
std::uint8_t PendingScan = 0;

}  // namespace

bool Key_Pressed() {
  if (ScanPending) return true;
  platform::ScreenDevice* device = platform::Installed_Screen_Device();
  return device != nullptr && device->Poll_Input(0);
}

std::uint8_t Read_Char() {
  if (ScanPending) {
    ScanPending = false;
    return PendingScan;
  }
  platform::ScreenDevice* device = platform::Installed_Screen_Device();
  if (device == nullptr) return CharEsc;
  console::Show_Screen();
  // Take_Key runs only once a poll has reported a key.
  while (!device->Poll_Input(-1)) {
  }
  const platform::BiosKey key = device->Take_Key();
  if (key.Char != 0) return key.Char;
  ScanPending = true;
  PendingScan = key.Scan;
  return 0;
}

KeyPress Read_Key_Press() {
  const std::uint8_t ch = Read_Char();
  if (ch != 0) return {ch, false};
  // The 0 just read left a scan code pending, so this read returns at once: Up gives {72, true}.
  return {Read_Char(), true};
}

void Wait_Key() { Read_Key_Press(); }

void Reset_Keys() {
  ScanPending = false;
  PendingScan = 0;
}

}  // namespace ui
