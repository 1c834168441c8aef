// A small full-screen program for the whole-program check of the console layer on a real
// terminal: framed boxes in several styles and colours, the code page 437 pictures, and a
// log of every key code Read_Key gives with LastKeyExtended.
//   q   ends normally      x   ends with exit code 10
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "console/console.h"
#include "platform/terminal_device.h"

namespace {

constexpr int LogTop = 18;
constexpr int LogRows = 7;

void Draw_Screen() {
  using namespace console;
  Clear_Area(1, 1, 80, 25, 7, 0);
  Write_Centered(1, 80, 1, 15, 0, "Console check: q quits, x ends with code 10");
  Draw_Box(2, 3, 20, 9, 14, 1, 1);
  Write_Color(4, 5, 14, 1, "Single");
  Draw_Box(22, 3, 40, 9, 15, 4, 2);
  Write_Color(24, 5, 15, 4, "Double");
  Draw_Box(42, 3, 60, 9, 10, 0, 3);
  Write_Color(44, 5, 10, 0, "Mixed 3");
  Draw_Box(62, 3, 79, 9, 0, 7, 4);
  Write_Color(64, 5, 0, 7, "Mixed 4");
  std::string pictures;
  for (int c = 1; c < 32; ++c) pictures += static_cast<char>(c);
  pictures += '\x7f';
  Write_Color(2, 11, 11, 0, "Pictures:");
  Write_Color(12, 11, 11, 0, pictures);
  Write_Color(2, 12, 7 + 128, 1, "Blinking");
  Draw_HLine(1, 80, LogTop - 1, 8, 0, 1);
}

void Show_Log(const std::deque<std::string>& log) {
  int row = LogTop;
  for (const auto& line : log) {
    console::Write_Color(2, static_cast<std::uint8_t>(row++), 7, 0, console::Fit_Left(line, 40, ' '));
  }
}

}  // namespace

int main() {
  std::string error;
  auto device = platform::TerminalDevice::Open({}, error);
  if (device == nullptr) {
    std::fprintf(stderr, "console_check: %s\n", error.c_str());
    return 1;
  }
  platform::Install_Screen_Device(device.get());
  console::Start_Console();
  console::Cursor_Off();
  Draw_Screen();

  std::deque<std::string> log;
  for (;;) {
    std::uint8_t key = console::Read_Key();
    if (!console::LastKeyExtended && key == 'q') break;
    if (!console::LastKeyExtended && key == 'x') std::exit(10);
    log.push_back("Key " + std::to_string(key) + (console::LastKeyExtended ? " extended" : " typed"));
    if (log.size() > LogRows) log.pop_front();
    Show_Log(log);
  }
  device->Close();
  return 0;
}
