/*
 * Feeds hand-made Windows console records to the functions that turn them into BIOS keys and
 * terminal input events, and compares the results with tables. Key records go one at a time to
 * Console_Key, which says whether a key came of it and fills it in. Mouse records go to
 * Console_Mouse together with the buttons held before, which it compares with the new state and
 * brings up to date. No console is needed, as the records are built in memory.
 */
#include "platform/windows/console_keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace platform {
namespace {

constexpr DWORD Shift = SHIFT_PRESSED;
constexpr DWORD Ctrl = LEFT_CTRL_PRESSED;
constexpr DWORD Alt = LEFT_ALT_PRESSED;
// Windows reports AltGr as right Alt together with left Ctrl. The table has right Alt alone as
// well, which must act as plain Alt: with Q the first types '@' and the second gives scan code
// 0x10.
constexpr DWORD AltGr = RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED;

struct KeyCase {
  const char* Key;
  WORD VirtualKey;
  WORD Scan;
  wchar_t Char;
  DWORD State;
  bool Down;
  // False for events that must give no key, such as a modifier alone or a release; Expected is
  // then not looked at.
  bool Gives;
  BiosKey Expected;
};

// A key has either a character or a scan code, and the other field is 0: C('a') is {0x61, 0},
// S(0x48) is {0, 0x48}.
constexpr BiosKey C(std::uint8_t c) { return {c, 0}; }
constexpr BiosKey S(std::uint8_t s) { return {0, s}; }

std::string Describe(const KeyCase& c) {
  // The longest key name in the table fits with room to spare, and snprintf would cut a longer one
  // short.
  char text[160];
  std::snprintf(text, sizeof text, "%s: vk=0x%02X scan=0x%02X char=U+%04X state=0x%lX %s", c.Key, c.VirtualKey,
                c.Scan, static_cast<unsigned>(c.Char), static_cast<unsigned long>(c.State), c.Down ? "down" : "up");
  return text;
}

// What a Windows console (and wine's, on a terminal) reports for each key, and the BIOS key
// the terminal decoder gives for the same key on Linux.
TEST(ConsoleKeys, KeyEventsGiveTheBiosKeysOfTheSameKeys) {
  // The scan code given is often not the one the console reports, but depends on the modifiers: Up
  // reports 0x48 and gives 0x48 with Shift, 0x8D with Ctrl and 0x98 with Alt. F11 reports 0x57 and
  // gives 0x85. Alt with a letter keeps the letter's own scan code, while Alt+1 turns 0x02 into
  // 0x78. Typed characters go through code page 437, so U+00FC becomes 0x81, and those it lacks
  // give nothing. The last case is the exception among releases: letting go of Alt delivers the
  // character typed on the keypad.
  const KeyCase cases[] = {
      {"Up", VK_UP, 0x48, 0, 0, true, true, S(0x48)},
      {"Up, the enhanced key", VK_UP, 0x48, 0, ENHANCED_KEY, true, true, S(0x48)},
      {"Shift+Up", VK_UP, 0x48, 0, Shift, true, true, S(0x48)},
      {"Ctrl+Up", VK_UP, 0x48, 0, Ctrl, true, true, S(0x8D)},
      {"Alt+Up", VK_UP, 0x48, 0, Alt, true, true, S(0x98)},
      {"Down", VK_DOWN, 0x50, 0, 0, true, true, S(0x50)},
      {"Left", VK_LEFT, 0x4B, 0, 0, true, true, S(0x4B)},
      {"Ctrl+Right", VK_RIGHT, 0x4D, 0, RIGHT_CTRL_PRESSED, true, true, S(0x74)},
      {"Home", VK_HOME, 0x47, 0, 0, true, true, S(0x47)},
      {"Ctrl+Home", VK_HOME, 0x47, 0, Ctrl, true, true, S(0x77)},
      {"End", VK_END, 0x4F, 0, 0, true, true, S(0x4F)},
      {"PgUp", VK_PRIOR, 0x49, 0, 0, true, true, S(0x49)},
      {"Ctrl+PgDn", VK_NEXT, 0x51, 0, Ctrl, true, true, S(0x76)},
      {"Ins", VK_INSERT, 0x52, 0, 0, true, true, S(0x52)},
      {"Del", VK_DELETE, 0x53, 0, 0, true, true, S(0x53)},
      {"keypad 7, Num Lock off", VK_HOME, 0x47, 0, 0, true, true, S(0x47)},
      {"keypad 7, Num Lock on", VK_NUMPAD7, 0x47, L'7', NUMLOCK_ON, true, true, C('7')},
      {"F1", VK_F1, 0x3B, 0, 0, true, true, S(0x3B)},
      {"Shift+F1", VK_F1, 0x3B, 0, Shift, true, true, S(0x54)},
      {"Ctrl+F5", VK_F5, 0x3F, 0, Ctrl, true, true, S(0x62)},
      {"Alt+F2", VK_F2, 0x3C, 0, Alt, true, true, S(0x69)},
      {"F10", VK_F10, 0x44, 0, 0, true, true, S(0x44)},
      {"F11", VK_F11, 0x57, 0, 0, true, true, S(0x85)},
      {"Alt+F12", VK_F12, 0x58, 0, Alt, true, true, S(0x8C)},
      {"Alt+d", 'D', 0x20, L'd', Alt, true, true, S(0x20)},
      {"Alt+Shift+D", 'D', 0x20, L'D', Alt | Shift, true, true, S(0x20)},
      {"Alt+x without its character", 'X', 0x2D, 0, Alt, true, true, S(0x2D)},
      {"Alt+1", '1', 0x02, L'1', Alt, true, true, S(0x78)},
      {"right Alt+q", 'Q', 0x10, L'q', RIGHT_ALT_PRESSED, true, true, S(0x10)},
      {"AltGr+q typing @", 'Q', 0x10, L'@', AltGr, true, true, C('@')},
      {"Ctrl+a", 'A', 0x1E, 1, Ctrl, true, true, C(1)},
      {"Ctrl+C, a key while processed input is off", 'C', 0x2E, 3, Ctrl, true, true, C(3)},
      {"Ctrl+@", '2', 0x03, 0, Ctrl | Shift, true, true, S(0x03)},
      {"Esc", VK_ESCAPE, 0x01, 27, 0, true, true, C(27)},
      {"Esc without its character", VK_ESCAPE, 0x01, 0, 0, true, true, C(27)},
      {"Alt+Esc", VK_ESCAPE, 0x01, 27, Alt, true, true, C(27)},
      {"Enter", VK_RETURN, 0x1C, 13, 0, true, true, C(13)},
      {"Alt+Enter", VK_RETURN, 0x1C, 13, Alt, true, true, S(0x1C)},
      {"Tab", VK_TAB, 0x0F, 9, 0, true, true, C(9)},
      {"Shift+Tab", VK_TAB, 0x0F, 9, Shift, true, true, S(0x0F)},
      {"Ctrl+Tab", VK_TAB, 0x0F, 9, Ctrl, true, true, S(0x94)},
      {"Backspace", VK_BACK, 0x0E, 8, 0, true, true, C(8)},
      {"Ctrl+Backspace", VK_BACK, 0x0E, 127, Ctrl, true, true, C(8)},
      {"Alt+Backspace", VK_BACK, 0x0E, 8, Alt, true, true, S(0x0E)},
      {"a", 'A', 0x1E, L'a', 0, true, true, C('a')},
      {"u umlaut", 0, 0, 0x00FC, 0, true, true, C(0x81)},
      {"a typed character code page 437 lacks", 0, 0, 0x20AC, 0, true, false, {}},
      {"a picture of a control code", 0, 0, 0x263A, 0, true, false, {}},
      {"half of a surrogate pair", 0, 0, 0xD83D, 0, true, false, {}},
      {"Shift alone", VK_SHIFT, 0x2A, 0, Shift, true, false, {}},
      {"Ctrl alone", VK_CONTROL, 0x1D, 0, Ctrl, true, false, {}},
      {"a released", 'A', 0x1E, L'a', 0, false, false, {}},
      {"Up released", VK_UP, 0x48, 0, 0, false, false, {}},
      {"Alt released after keypad digits typing e acute", VK_MENU, 0x38, 0x00E9, 0, false, true, C(0x82)},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(Describe(c));
    KEY_EVENT_RECORD record{};
    record.bKeyDown = c.Down;
    record.wRepeatCount = 1;
    record.wVirtualKeyCode = c.VirtualKey;
    record.wVirtualScanCode = c.Scan;
    record.uChar.UnicodeChar = c.Char;
    record.dwControlKeyState = c.State;
    // Neither field is 0xFF in any expected key, so a field that Console_Key forgot to set would
    // fail the comparison.
    BiosKey key{0xFF, 0xFF};
    const bool gives = Console_Key(record, key);
    // A mismatch ends the test here, since comparing the key would mean nothing; the trace above
    // names the case.
    ASSERT_EQ(gives, c.Gives);
    if (gives) {
      EXPECT_EQ(key.Char, c.Expected.Char);
      EXPECT_EQ(key.Scan, c.Expected.Scan);
    }
  }
}

// The position is a cell of the screen buffer, counted from 0. With flags 0, Windows means that a
// button was pressed or released.
MOUSE_EVENT_RECORD Mouse(SHORT x, SHORT y, DWORD buttons, DWORD flags = 0) {
  MOUSE_EVENT_RECORD record{};
  record.dwMousePosition = {x, y};
  record.dwButtonState = buttons;
  record.dwEventFlags = flags;
  return record;
}

// Comparing text shows both lists in full when they differ. The kind appears as its number, and
// fields a case leaves out have their defaults on both sides.
std::string Dump(const std::vector<TerminalInput>& events) {
  std::string text;
  for (const TerminalInput& e : events)
    text += std::to_string(static_cast<int>(e.What)) + "/" + std::to_string(e.Button) + "@" +
            std::to_string(e.Column) + "," + std::to_string(e.Row) + " ";
  return text;
}

// Button events come after a MouseMove that carries the cell, even if the pointer did not move,
// and have no cell of their own. The wheel gives one event without a cell: 120, away from the
// user, is -1, and -120 is 1. The sideways wheel gives none.
TEST(ConsoleKeys, MouseEventsGiveThePointersCellButtonsAndWheel) {
  using Kind = TerminalInput::Kind;
  struct Case {
    const char* What;
    MOUSE_EVENT_RECORD Record;
    // The buttons held before the record. A press or release is found by comparing them with the
    // record: with left held and then left and right, right alone goes down.
    DWORD Before;
    std::string Expected;
  };
  auto text = [](std::initializer_list<TerminalInput> events) { return Dump(events); };
  const int origin = 100;  // the window's top row in a buffer that scrolled
  const Case cases[] = {
      {"left press", Mouse(9, origin + 4, FROM_LEFT_1ST_BUTTON_PRESSED), 0,
       text({{.What = Kind::MouseMove, .Column = 10, .Row = 5}, {.What = Kind::MouseDown, .Button = MouseLeft}})},
      {"left release", Mouse(9, origin + 4, 0), FROM_LEFT_1ST_BUTTON_PRESSED,
       text({{.What = Kind::MouseMove, .Column = 10, .Row = 5}, {.What = Kind::MouseUp, .Button = MouseLeft}})},
      {"right press while left is held", Mouse(0, origin, FROM_LEFT_1ST_BUTTON_PRESSED | RIGHTMOST_BUTTON_PRESSED),
       FROM_LEFT_1ST_BUTTON_PRESSED,
       text({{.What = Kind::MouseMove, .Column = 1, .Row = 1}, {.What = Kind::MouseDown, .Button = MouseRight}})},
      {"motion", Mouse(39, origin + 16, 0, MOUSE_MOVED), 0, text({{.What = Kind::MouseMove, .Column = 40, .Row = 17}})},
      {"second press of a double click", Mouse(5, origin + 2, FROM_LEFT_1ST_BUTTON_PRESSED, DOUBLE_CLICK), 0,
       text({{.What = Kind::MouseMove, .Column = 6, .Row = 3}, {.What = Kind::MouseDown, .Button = MouseLeft}})},
      {"wheel away from the user", Mouse(5, origin, 120u << 16, MOUSE_WHEELED), 0,
       text({{.What = Kind::Wheel, .Button = -1}})},
      {"wheel towards the user", Mouse(5, origin, static_cast<DWORD>(static_cast<WORD>(-120)) << 16, MOUSE_WHEELED), 0,
       text({{.What = Kind::Wheel, .Button = 1}})},
      {"sideways wheel", Mouse(5, origin, 120u << 16, MOUSE_HWHEELED), 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // A copy, because Console_Mouse changes it and the cases are const.
    DWORD buttons = c.Before;
    // The window's left column and top row are taken off and 1 is added: buffer cell (9, 104) with
    // the top row at 100 becomes column 10, row 5.
    EXPECT_EQ(Dump(Console_Mouse(c.Record, buttons, 0, origin)), c.Expected);
    // For wheel records the high word of the button state holds the distance turned, so it cannot
    // be compared as a set of buttons.
    if (!(c.Record.dwEventFlags & (MOUSE_WHEELED | MOUSE_HWHEELED))) {
      EXPECT_EQ(buttons, c.Record.dwButtonState);
    }
  }
}

}  // namespace
}  // namespace platform
