// A screen device shows a text page and delivers the keyboard and the mouse as the BIOS and
// the mouse driver did. Two back ends: the terminal (terminal_device.h) and the headless
// device the tests script (headless_device.h).
#pragma once

#include <cstdint>

#include "platform/text_page.h"

namespace platform {

// A BIOS keyboard event: an ordinary key is its character with Char != 0; an extended key
// has Char == 0 and its scan code in Scan.
struct BiosKey {
  std::uint8_t Char = 0;
  std::uint8_t Scan = 0;
};

inline constexpr int MouseLeft = 0;
inline constexpr int MouseRight = 1;

// The mouse driver's state report (function 3), in pixels of 8 x 8 per text cell.
struct MouseState {
  bool Left = false;
  bool Right = false;
  int PixelX = 0;
  int PixelY = 0;
};

class ScreenDevice {
 public:
  virtual ~ScreenDevice() = default;

  // Makes the page visible as it is now: cells, attributes, cursor position and shape.
  // Programs call it whenever they are about to wait.
  virtual void Show(const TextPage& page) = 0;

  // Takes in pending input and waits up to timeoutMs for more (0: do not wait, -1: no
  // limit); returns as soon as some came in, a key or the mouse. True when a key is
  // waiting in the keyboard buffer.
  virtual bool Poll_Input(int timeoutMs) = 0;
  // Removes and returns the next key; only after Poll_Input said one is waiting.
  virtual BiosKey Take_Key() = 0;

  // True when the screen can show colours (false: the monochrome rules apply).
  virtual bool Has_Colors() const = 0;
  // Rings the bell; never blocks.
  virtual void Beep() = 0;
  // Sleeps, keeping the page shown and input taken in meanwhile.
  virtual void Delay(int milliseconds) = 0;

  // The emulated mouse driver: reset and detect (function 0), state (3), place the
  // pointer (4), presses of a button since the last query (5).
  virtual bool Mouse_Reset() = 0;
  virtual MouseState Mouse_State() = 0;
  virtual void Mouse_Place(int pixelX, int pixelY) = 0;
  virtual int Mouse_Presses(int button) = 0;
};

// The device the Manager's console layer uses; set before the console starts.
void Install_Screen_Device(ScreenDevice* device);
ScreenDevice* Installed_Screen_Device();

}  // namespace platform
