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
  // Each wheel notch (negative up) moves the pointer WheelRows rows. Programs re-centre
  // the pointer one row above the row they measure from, with a threshold of one row, so
  // a single row would make one notch up a move but take three notches down.
  static constexpr int WheelRows = 3;
  void Wheel(int notches);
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
