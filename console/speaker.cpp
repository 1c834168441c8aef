/*
 * Turns a tone into one Beep of the installed device, if any.
 */
#include "console/speaker.h"

#include "platform/screen_device.h"

namespace console {

void Sound_Tone(std::uint16_t, std::uint16_t) {
  if (platform::ScreenDevice* device = platform::Installed_Screen_Device()) device->Beep();
}

}  // namespace console
