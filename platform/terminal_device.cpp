#include "platform/terminal_device.h"

#include <algorithm>
#include <cstdlib>

namespace platform {
namespace {

// The BIOS buffer held 15 keys; this only keeps a program that stops reading from
// growing without end.
constexpr std::size_t KeyBufferLimit = 1024;

}  // namespace

int TerminalDevice::Needed_Rows() const {
  return std::max(Options_.Rows, Last_.Rows()) - (Options_.SpareRow != 0 ? 1 : 0);
}

bool TerminalDevice::Large_Enough() const { return Columns_ >= PageColumns && Rows_ >= Needed_Rows(); }

std::string TerminalDevice::Too_Small_Note() const {
  return Options_.Name + " needs a terminal of at least " + std::to_string(PageColumns) + "x" +
         std::to_string(Needed_Rows()) + ".\nThis one is " + std::to_string(Columns_) + "x" + std::to_string(Rows_) +
         ".\nMake the window larger, or press Ctrl-C or Esc to end.";
}

BiosKey TerminalDevice::Take_Key() {
  // An empty buffer gives a key with Char and Scan both 0.
  if (Keys_.empty()) return {};
  BiosKey key = Keys_.front();
  Keys_.pop_front();
  return key;
}

void TerminalDevice::Buffer_Key(BiosKey key) {
  if (Keys_.size() < KeyBufferLimit) Keys_.push_back(key);
}

void TerminalDevice::Apply(const TerminalInput& input, const PagePlacement& placement) {
  using Kind = TerminalInput::Kind;
  switch (input.What) {
    case Kind::Key: Buffer_Key(input.Key); break;
    case Kind::MouseDown: Mouse_.Button_Down(input.Button); break;
    case Kind::MouseUp:
      if (input.Button < 0) {
        Mouse_.Button_Up(MouseLeft);
        Mouse_.Button_Up(MouseRight);
      } else {
        Mouse_.Button_Up(input.Button);
      }
      break;
    case Kind::Wheel: Mouse_.Wheel(input.Button); break;
    // The pointer moves by the difference, so only a row left out changes it: the page rows
    // past it stand one terminal row higher.
    case Kind::MouseMove: Mouse_.Moved_To(input.Column, placement.Page_Row(input.Row)); break;
  }
}

bool TerminalDevice::Take_Leave_Keys() {
  const bool leave =
      std::any_of(Keys_.begin(), Keys_.end(), [](const BiosKey& key) { return key.Char == 3 || key.Char == 27; });
  Keys_.clear();
  return leave;
}

void TerminalDevice::Terminate(int signal) {
  if (signal == HangupSignal) HangupTold_ = true;
  if (OnTermination_) {
    OnTermination_(signal);
    return;
  }
  Close();
  std::exit(128 + signal);
}

}  // namespace platform
