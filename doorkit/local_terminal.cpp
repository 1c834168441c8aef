// The terminal back end for a call at the local console.
#include "doorkit/kit_state.h"
#include "platform/terminal_device.h"

namespace doorkit {

std::unique_ptr<platform::ScreenDevice> OpenLocalTerminal(std::string& error) {
  platform::TerminalOptions options;
  options.Name = "GIVRO";
  std::unique_ptr<platform::TerminalDevice> device = platform::TerminalDevice::Open(options, error);
  // Closing the window or a kill ends the call the way the kit ends every call.
  if (device) device->Set_Termination_Handler([](int) { End(0); });
  return device;
}

}  // namespace doorkit
