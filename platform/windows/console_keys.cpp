#include "platform/windows/console_keys.h"

#include <array>

#include "platform/cp437.h"

namespace platform {
namespace {

// The keys the BIOS gives scan codes for, by virtual key. The keypad's keys with Num Lock
// off come as these too.
constexpr auto SequenceKeys = [] {
  using T = TerminalKey;
  std::array<std::pair<bool, TerminalKey>, 256> table{};
  auto set = [&](int vk, TerminalKey key) { table[static_cast<std::size_t>(vk)] = {true, key}; };
  set(VK_UP, T::Up), set(VK_DOWN, T::Down), set(VK_LEFT, T::Left), set(VK_RIGHT, T::Right);
  set(VK_HOME, T::Home), set(VK_END, T::End), set(VK_PRIOR, T::PgUp), set(VK_NEXT, T::PgDn);
  set(VK_INSERT, T::Ins), set(VK_DELETE, T::Del);
  for (int n = 0; n < 12; ++n) set(VK_F1 + n, static_cast<TerminalKey>(static_cast<int>(T::F1) + n));
  return table;
}();

BiosKey Char_Key(std::uint8_t c) { return {c, 0}; }
BiosKey Scan_Key(std::uint8_t scan) { return {0, scan}; }

// A typed character as the PC had it; false for one code page 437 lacks, and for the
// pictures of the control codes, as on POSIX: control keys come as control codes.
bool Typed(wchar_t ch, BiosKey& out) {
  if (ch == 0 || (ch >= 0xD800 && ch <= 0xDFFF)) return false;
  if (ch < 128) {
    out = Char_Key(ch == 127 ? 8 : static_cast<std::uint8_t>(ch));
    return true;
  }
  const int byte = Unicode_To_Cp437(ch);
  if (byte < 32) return false;
  out = Char_Key(static_cast<std::uint8_t>(byte));
  return true;
}

// The character of a letter or digit key when the event carries none.
wchar_t Key_Char(WORD vk) {
  if (vk >= 'A' && vk <= 'Z') return static_cast<wchar_t>(vk - 'A' + 'a');
  if (vk >= '0' && vk <= '9') return static_cast<wchar_t>(vk);
  return 0;
}

}  // namespace

bool Console_Key(const KEY_EVENT_RECORD& key, BiosKey& out) {
  const WORD vk = key.wVirtualKeyCode;
  const wchar_t ch = key.uChar.UnicodeChar;
  // A character typed as Alt and keypad digits arrives with the release of Alt.
  if (!key.bKeyDown) return vk == VK_MENU && Typed(ch, out);
  const DWORD state = key.dwControlKeyState;
  const bool shift = (state & SHIFT_PRESSED) != 0;
  bool ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  // AltGr is reported as right Alt with left Ctrl; what it typed is a plain character.
  if ((state & RIGHT_ALT_PRESSED) && (state & LEFT_CTRL_PRESSED) && ch >= 32) ctrl = alt = false;

  if (vk < SequenceKeys.size() && SequenceKeys[vk].first) {
    out = Scan_Key(Bios_Scan(SequenceKeys[vk].second, shift, ctrl, alt));
    return true;
  }
  switch (vk) {
    case VK_TAB:
      out = shift || ctrl || alt ? Scan_Key(Bios_Scan(TerminalKey::ShiftTab, shift, ctrl, alt)) : Char_Key(9);
      return true;
    // Esc comes without its character from some consoles (wine's on a terminal).
    case VK_ESCAPE: out = Char_Key(27); return true;
    case VK_BACK: out = alt ? Scan_Key(Alt_Scan(8)) : Char_Key(8); return true;
    case VK_RETURN: out = alt ? Scan_Key(Alt_Scan('\r')) : Char_Key(13); return true;
    default: break;
  }
  if (alt) {
    const wchar_t typed = ch != 0 ? ch : Key_Char(vk);
    if (const std::uint8_t scan = Alt_Scan(typed); scan != 0) {
      out = Scan_Key(scan);
      return true;
    }
    return Typed(ch, out);
  }
  // Ctrl-@ is Ctrl-2 on the PC: a scan code without a character.
  if (ctrl && ch == 0 && vk == '2') {
    out = Scan_Key(0x03);
    return true;
  }
  return Typed(ch, out);
}

std::vector<TerminalInput> Console_Mouse(const MOUSE_EVENT_RECORD& mouse, DWORD& buttons, int originColumn,
                                         int originRow) {
  using Kind = TerminalInput::Kind;
  std::vector<TerminalInput> events;
  if (mouse.dwEventFlags & MOUSE_WHEELED) {
    // The high word is the wheel's turn, positive away from the user: up.
    const auto turn = static_cast<short>(HIWORD(mouse.dwButtonState));
    if (turn != 0) events.push_back({.What = Kind::Wheel, .Button = turn > 0 ? -1 : 1});
    return events;
  }
  if (mouse.dwEventFlags & MOUSE_HWHEELED) return events;
  events.push_back({.What = Kind::MouseMove,
                    .Column = mouse.dwMousePosition.X - originColumn + 1,
                    .Row = mouse.dwMousePosition.Y - originRow + 1});
  constexpr std::pair<DWORD, int> Buttons[] = {{FROM_LEFT_1ST_BUTTON_PRESSED, MouseLeft},
                                               {RIGHTMOST_BUTTON_PRESSED, MouseRight}};
  for (const auto& [bit, button] : Buttons) {
    const bool down = (mouse.dwButtonState & bit) != 0;
    if (down != ((buttons & bit) != 0)) events.push_back({.What = down ? Kind::MouseDown : Kind::MouseUp, .Button = button});
  }
  buttons = mouse.dwButtonState;
  return events;
}

}  // namespace platform
