/*
 * Plays a script of keys and mouse events to a program that polls for input. Polling and taking a
 * key both feed first, which moves a key into the buffer or applies one event to the mouse driver.
 */
#include "platform/headless_device.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
ScreenDevice* InstalledDevice = nullptr;
}  // namespace

void Install_Screen_Device(ScreenDevice* device) { InstalledDevice = device; }
ScreenDevice* Installed_Screen_Device() { return InstalledDevice; }

void HeadlessDevice::Queue_Text(std::string_view text) {
  for (char ch : text) Queue_Char(static_cast<std::uint8_t>(ch));
}

void HeadlessDevice::Show(const TextPage& page) {
  ++Shows_;
  Shown_ = page;
}

void HeadlessDevice::Feed() {
  // Mouse events are taken one poll at a time, so that a program sees each one.
  while (Buffer_.empty() && !Script_.empty()) {
    auto item = Script_.front();
    Script_.pop_front();
    if (auto* key = std::get_if<BiosKey>(&item)) {
      Buffer_.push_back(*key);
      return;
    }
    const auto& event = std::get<MouseEvent>(item);
    switch (event.What) {
      case MouseEvent::Down: Mouse_.Button_Down(event.A); break;
      case MouseEvent::Up: Mouse_.Button_Up(event.A); break;
      case MouseEvent::Wheel: Mouse_.Wheel(event.A); break;
      case MouseEvent::Move: Mouse_.Moved_To(event.A, event.B); break;
    }
    return;
  }
}

void HeadlessDevice::Script_Exhausted() {
  // Restarting the count gives a handler that returns another full run of idle polls.
  IdlePolls_ = 0;
  if (Exhausted_) {
    Exhausted_();
    return;
  }
  std::fputs("headless device: the key script is used up\n", stderr);
  std::abort();
}

bool HeadlessDevice::Poll_Input(int timeoutMs) {
  Feed();
  if (!Buffer_.empty()) {
    IdlePolls_ = 0;
    return true;
  }
  if (Script_.empty()) {
    // A wait without limit ends at once, a timed one after the limit: with 3, the fourth empty
    // poll in a row calls the handler.
    if (timeoutMs < 0 || (IdlePollLimit_ > 0 && ++IdlePolls_ > IdlePollLimit_)) Script_Exhausted();
  } else {
    IdlePolls_ = 0;
  }
  // The whole timeout is added without sleeping; zero and negative timeouts add nothing.
  if (timeoutMs > 0) ElapsedMs_ += timeoutMs;
  return false;
}

BiosKey HeadlessDevice::Take_Key() {
  Feed();
  if (Buffer_.empty()) return {};
  BiosKey key = Buffer_.front();
  Buffer_.pop_front();
  return key;
}

bool HeadlessDevice::Mouse_Reset() {
  Mouse_.Reset();
  return MousePresent_;
}

}  // namespace platform
