// Turns what a terminal sends for keys and the mouse into the events of the PC keyboard
// BIOS and the mouse driver. Pure: it is fed bytes with the time they arrived and keeps
// only the bytes of a sequence that is not complete yet.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen_device.h"

namespace platform {

// The keys a terminal reports by a sequence; each has its BIOS scan codes plain and with
// Shift, Ctrl and Alt.
enum class TerminalKey : std::uint8_t {
  Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  ShiftTab,
};

// The BIOS scan code of the key with the modifiers held (the strongest counts: Alt, then
// Ctrl, then Shift).
std::uint8_t Bios_Scan(TerminalKey key, bool shift, bool ctrl, bool alt);
// The BIOS scan code of Alt with the US keyboard's key for the character (a letter, a
// digit, punctuation, Backspace, Enter, Tab); 0 when the PC has no such key.
std::uint8_t Alt_Scan(char32_t character);

struct TerminalInput {
  enum class Kind : std::uint8_t { Key, MouseDown, MouseUp, Wheel, MouseMove };
  Kind What = Kind::Key;
  BiosKey Key{};
  // MouseDown and MouseUp: MouseLeft or MouseRight (MouseUp -1: every button, from
  // terminals that do not say which). Wheel: -1 up, +1 down.
  int Button = 0;
  // The 1-based cell the terminal reported for a mouse event.
  int Column = 0;
  int Row = 0;
};

class TerminalKeyDecoder {
 public:
  // How long an ESC waits for the rest of a sequence before it counts as the Esc key.
  static constexpr int EscapeDelayMs = 50;

  // A sequence the terminal's own description names for a key; tried before the built-in
  // forms. Only sequences that start with ESC are taken.
  void Add_Sequence(std::string_view bytes, TerminalKey key);

  // Takes the bytes that arrived at nowMs (milliseconds on any steady clock) and returns
  // the events they complete. Feeding no bytes lets held bytes time out.
  std::vector<TerminalInput> Feed(std::string_view bytes, long nowMs);

  // Milliseconds from nowMs until held bytes time out; -1 when nothing is held.
  int Ms_Until_Timeout(long nowMs) const;

 private:
  struct Sequence {
    std::string Bytes;
    TerminalKey Key;
  };

  std::string Held_;
  long HeldSince_ = 0;
  std::vector<Sequence> Extra_;
};

}  // namespace platform
