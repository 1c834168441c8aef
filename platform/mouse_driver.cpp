/*
 * Turns cell reports into a pixel position held within the page, and button reports into state and
 * press counts. Queries consume part of this: State drops the latches and Presses zeroes its
 * button's count.
 */
#include "platform/mouse_driver.h"

#include <algorithm>

namespace platform {

namespace {
constexpr int CellPixels = 8;
constexpr int MaxPixelX = PageColumns * CellPixels - 1;
constexpr int MaxPixelY = 50 * CellPixels - 1;
}  // namespace

void MouseDriver::Button_Down(int button) {
  Down_[button] = true;
  Latched_[button] = true;
  ++Presses_[button];
}

void MouseDriver::Button_Up(int button) { Down_[button] = false; }

void MouseDriver::Wheel(int notches) {
  // One notch is 3 * 8 = 24 pixels: -1 moves row pixel 100 to 76, and 10 to 0.
  PixelY_ = std::clamp(PixelY_ + notches * WheelRows * CellPixels, 0, MaxPixelY);
}

void MouseDriver::Moved_To(int column, int row) {
  // Cells start at 1, so column 0 means no report yet; the first report only sets the reference
  // cell.
  if (LastColumn_ != 0) {
    PixelX_ = std::clamp(PixelX_ + (column - LastColumn_) * CellPixels, 0, MaxPixelX);
    PixelY_ = std::clamp(PixelY_ + (row - LastRow_) * CellPixels, 0, MaxPixelY);
  }
  LastColumn_ = column;
  LastRow_ = row;
}

void MouseDriver::Reset() { *this = MouseDriver(); }

MouseState MouseDriver::State() {
  MouseState state{Down_[MouseLeft] || Latched_[MouseLeft], Down_[MouseRight] || Latched_[MouseRight],
                   PixelX_, PixelY_};
  Latched_ = {};
  return state;
}

void MouseDriver::Place(int pixelX, int pixelY) {
  PixelX_ = std::clamp(pixelX, 0, MaxPixelX);
  PixelY_ = std::clamp(pixelY, 0, MaxPixelY);
}

int MouseDriver::Presses(int button) {
  int count = Presses_[button];
  Presses_[button] = 0;
  return count;
}

}  // namespace platform
