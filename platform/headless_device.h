// The headless screen device: the page stays in memory, keys and mouse events come from a
// script the test queues, and time is virtual, so screens are tested without a terminal.
#pragma once

#include <deque>
#include <functional>
#include <string_view>
#include <variant>

#include "platform/mouse_driver.h"
#include "platform/screen_device.h"

namespace platform {

class HeadlessDevice : public ScreenDevice {
 public:
  struct MouseEvent {
    enum Kind { Down, Up, Wheel, Move } What;
    int A = 0;  // button, wheel notches (negative up), or column
    int B = 0;  // row for Move
  };

  // Scripting.
  void Queue_Key(BiosKey key) { Script_.push_back(key); }
  void Queue_Char(std::uint8_t ch) { Queue_Key({ch, 0}); }
  void Queue_Scan(std::uint8_t scan) { Queue_Key({0, scan}); }
  void Queue_Text(std::string_view text);
  void Queue_Mouse(MouseEvent event) { Script_.push_back(event); }
  bool Script_Empty() const { return Script_.empty() && Buffer_.empty(); }

  // Called when the program waits without a time limit and the script is used up, so
  // that a test never hangs. The default prints a line and aborts.
  void On_Script_Exhausted(std::function<void()> handler) { Exhausted_ = std::move(handler); }
  // A program that polls with a time limit in a loop is stopped the same way after this
  // many empty polls in a row with the script used up; 0 never stops it.
  void Set_Idle_Poll_Limit(long polls) { IdlePollLimit_ = polls; }

  // What the program did.
  int Beeps() const { return Beeps_; }
  long Elapsed_Ms() const { return ElapsedMs_; }
  int Shows() const { return Shows_; }
  // The page as it was last shown, as the user would see it.
  const TextPage& Shown_Page() const { return Shown_; }
  void Set_Colors(bool colors) { Colors_ = colors; }
  void Set_Mouse_Present(bool present) { MousePresent_ = present; }
  MouseDriver& Mouse() { return Mouse_; }

  // ScreenDevice.
  void Show(const TextPage& page) override;
  bool Poll_Input(int timeoutMs) override;
  BiosKey Take_Key() override;
  bool Has_Colors() const override { return Colors_; }
  void Beep() override { ++Beeps_; }
  void Delay(int milliseconds) override { ElapsedMs_ += milliseconds; }
  bool Mouse_Reset() override;
  MouseState Mouse_State() override { return Mouse_.State(); }
  void Mouse_Place(int pixelX, int pixelY) override { Mouse_.Place(pixelX, pixelY); }
  int Mouse_Presses(int button) override { return Mouse_.Presses(button); }

 private:
  // Moves script items into the keyboard buffer and the mouse until a key is buffered.
  void Feed();
  void Script_Exhausted();

  std::deque<std::variant<BiosKey, MouseEvent>> Script_;
  std::deque<BiosKey> Buffer_;
  std::function<void()> Exhausted_;
  MouseDriver Mouse_;
  TextPage Shown_;
  int Beeps_ = 0;
  long ElapsedMs_ = 0;
  int Shows_ = 0;
  long IdlePolls_ = 0;
  long IdlePollLimit_ = 100000;
  bool Colors_ = true;
  bool MousePresent_ = false;
};

}  // namespace platform
