#include "platform/terminal_device.h"

#include <algorithm>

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
  if (Keys_.empty()) return {};
  BiosKey key = Keys_.front();
  Keys_.pop_front();
  return key;
}

void TerminalDevice::Buffer_Key(BiosKey key) {
  if (Keys_.size() < KeyBufferLimit) Keys_.push_back(key);
}

}  // namespace platform
