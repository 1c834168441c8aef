// The emulated mouse driver behind both screen devices. Back ends feed it what the
// terminal reports in text cells; programs query it as they queried the DOS driver, in
// pixels of 8 x 8 per cell.
#pragma once

#include <array>

#include "platform/screen_device.h"

namespace platform {

class MouseDriver {
 public:
  // What the back end saw. Cells are 1-based like the page.
  void Button_Down(int button);
  void Button_Up(int button);
  // Wheel up and down move the pointer one row.
  void Wheel(int rows);
  // Reported motion moves the pointer by the difference from the last reported cell.
  void Moved_To(int column, int row);

  void Reset();
  MouseState State();
  void Place(int pixelX, int pixelY);
  int Presses(int button);

 private:
  std::array<bool, 2> Down_{};
  // A press is seen as "down" by at least one state query even when its release came
  // in the same burst of terminal input, since terminals report clicks as a pair.
  std::array<bool, 2> Latched_{};
  std::array<int, 2> Presses_{};
  int PixelX_ = 0;
  int PixelY_ = 0;
  int LastColumn_ = 0;
  int LastRow_ = 0;
};

}  // namespace platform
