#include "ui/boxes.h"

#include <algorithm>
#include <string>

#include "console/string_utilities.h"

#include "platform/screen_device.h"
#include "ui/keys.h"
#include "ui/save_stack.h"
#include "ui/screen.h"

namespace ui {
namespace {

constexpr std::string_view Joiner = " - ";
constexpr std::string_view KeyPrompt = "Press any key";
constexpr std::string_view ErrorTitle = "!ERROR";

constexpr std::uint8_t BoxFrameFg = 12, BoxFrameBg = 4;
constexpr std::uint8_t BoxFillFg = 14, BoxFillBg = 4;
constexpr std::uint8_t BoxTitleFg = 15, BoxTitleBg = 4;

// The red box of the message and error boxes, waiting for one key; no save of its own.
void Show_Red_Box(std::string_view text, std::string_view title) {
  Clear_Hint();
  std::string s(text);
  s += Joiner;
  s += KeyPrompt;
  const int length = static_cast<int>(s.size());
  const int x1 = 40 - length / 2;
  // The title, a blank on either side, stays between the corner and the frame's last cell.
  std::string shown(title.substr(0, 1));
  if (!title.empty()) shown += console::Fit_End(title.substr(1), static_cast<std::size_t>(std::max(0, length - 3)));
  Open_Window(x1, 11, x1 + length + 1, 15, BoxFrameFg, BoxFrameBg, BoxFillFg, BoxFillBg, shown, BoxTitleFg,
              BoxTitleBg);
  Put_Text(s, BoxFillFg, BoxFillBg, x1 + 1, 13);
  Wait_Key();
}

std::uint8_t Up_Case_Ascii(std::uint8_t ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<std::uint8_t>(ch - 'a' + 'A') : ch;
}

}  // namespace

void Message_Box(std::string_view text) { Message_Box(text, ""); }

void Message_Box(std::string_view text, std::string_view title) {
  Push_Screen();
  Show_Red_Box(text, title);
  Pop_Screen();
}

void Error_Box(std::string_view text) { Message_Box(text, ErrorTitle); }

void Error_Box_Without_Save(std::string_view text) { Show_Red_Box(text, ErrorTitle); }

bool Ask_Yes_No(std::string_view prompt, std::string_view title, std::uint8_t frameFg, std::uint8_t frameBg,
                std::uint8_t fillFg, std::uint8_t fillBg) {
  Push_Screen();
  const int length = static_cast<int>(prompt.size());
  const int x1 = 40 - length / 2;
  Open_Window(x1, 12, x1 + length + 1, 14, frameFg, frameBg, fillFg, fillBg, title, fillFg, fillBg);
  Put_Text(prompt, fillFg, fillBg, x1 + 1, 13);

  std::uint8_t answer = 'N';
  // Without a keyboard there is nobody to say yes.
  while (platform::Installed_Screen_Device() != nullptr) {
    const KeyPress key = Read_Key_Press();
    // An extended key's scan code is no letter: Shift-F6 (89) is not a "Y".
    if (key.Extended) continue;
    const std::uint8_t ch = Up_Case_Ascii(key.Code);
    if (ch == 'Y' || ch == 'N') {
      answer = ch;
      break;
    }
  }
  Pop_Screen();
  return answer == 'Y';
}

std::uint8_t Up_Case_437(std::uint8_t ch) {
  switch (ch) {
    case 129: return 154;  // u umlaut
    case 130: return 144;  // e acute
    case 132: return 142;  // a umlaut
    case 134: return 143;  // a ring
    case 135: return 128;  // c cedilla
    case 145: return 146;  // ae
    case 148: return 153;  // o umlaut
    case 164: return 165;  // n tilde
    default: return Up_Case_Ascii(ch);
  }
}

}  // namespace ui
