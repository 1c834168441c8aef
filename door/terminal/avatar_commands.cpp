/*
 * Recognises terminal commands in a stream of bytes and applies the finished ones to the local
 * page. Feed gathers one command and asks Length after each byte whether its end is known and
 * reached; CarryOutAvatar then takes the whole string apart by position. Feed does not empty the
 * buffer itself, so Clear must run after Complete or Invalid, or the next byte is appended to the
 * old command.
 */
#include "door/terminal/avatar_commands.h"

namespace door {

namespace {

constexpr std::uint8_t ClearCommand = 12;   // ^L
constexpr std::uint8_t Prefix = 22;         // ^V
constexpr std::uint8_t RepeatCommand = 25;  // ^Y

std::uint8_t Byte(const std::string& bytes, std::size_t at) { return static_cast<std::uint8_t>(bytes[at]); }

}  // namespace

// Needs at least one byte in Bytes_, which Feed ensures by appending first. The result counts the
// prefix too. A new command needs its length here as well as its case in CarryOutAvatar.
int AvatarCollector::Length() const {
  const std::uint8_t first = Byte(Bytes_, 0);
  if (first == ClearCommand) return 1;
  if (first == RepeatCommand) return 3;  // ^Y char count
  if (Bytes_.size() < 2) return 0;
  switch (Byte(Bytes_, 1)) {
    case 1:  // attribute
      return 3;
    case 2:  // blink on
    case 3:  // up
    case 4:  // down
    case 5:  // left
    case 6:  // right
    case 7:  // clear to end of line
    case 9:  // insert mode on
    case 14:  // delete character
      return 2;
    case 8:  // row, column
      return 4;
    case 10:  // scroll area up: count, top, left, bottom, right
    case 11:  // and down
      return 7;
    case 12:  // clear area: attribute, rows, columns
      return 5;
    case 13:  // fill area: attribute, character, rows, columns
      return 6;
    case 25:  // repeat pattern: length, the pattern, count
      if (Bytes_.size() < 3) return 0;
      // Prefix, command, length and count make the 4, so a pattern of 3 bytes gives 7.
      return 4 + Byte(Bytes_, 2);
    default:
      return -1;
  }
}

AvatarCollector::Step AvatarCollector::Feed(std::uint8_t byte) {
  // Only a first byte is tested, so a 12, 22 or 25 inside a command is taken as its data.
  if (Bytes_.empty() && byte != ClearCommand && byte != Prefix && byte != RepeatCommand) return Step::Passed;
  Bytes_ += static_cast<char>(byte);
  const int length = Length();
  if (length < 0) {
    Done_ = true;
    return Step::Invalid;
  }
  if (length > 0 && static_cast<int>(Bytes_.size()) == length) {
    Done_ = true;
    return Step::Complete;
  }
  return Step::Collecting;
}

void CarryOutAvatar(const std::string& command, LocalAnsi& screen) {
  const auto at = [&](std::size_t i) { return static_cast<int>(Byte(command, i)); };
  screen.SetInsertMode(false);  // every command ends insert mode
  if (at(0) == RepeatCommand) {
    for (int i = 0; i < at(2); ++i) screen.Put(Byte(command, 1));
    return;
  }
  if (at(0) != Prefix) return;
  switch (at(1)) {
    case 1:
      // Dropping the top bit means that setting an attribute also ends blinking; command 2 turns
      // it on again.
      screen.SetAttribute(static_cast<std::uint8_t>(at(2) & 0x7F));
      break;
    case 2:
      screen.SetAttribute(static_cast<std::uint8_t>(screen.Attribute() | 0x80));
      break;
    case 3:
      screen.MoveTo(screen.Column(), screen.Row() - 1);
      break;
    case 4:
      screen.MoveTo(screen.Column(), screen.Row() + 1);
      break;
    case 5:
      screen.MoveTo(screen.Column() - 1, screen.Row());
      break;
    case 6:
      screen.MoveTo(screen.Column() + 1, screen.Row());
      break;
    case 7:
      screen.ClearToEndOfLine();
      break;
    case 8:
      screen.MoveTo(at(3), at(2));
      break;
    case 9:
      screen.SetInsertMode(true);
      break;
    case 10:
    case 11:
      screen.ScrollArea(at(1) == 10, at(2), at(4), at(3), at(6), at(5));
      break;
    case 12:
      screen.FillArea(' ', Byte(command, 2), at(3), at(4));
      break;
    case 13:
      screen.FillArea(Byte(command, 3), Byte(command, 2), at(4), at(5));
      break;
    case 14:
      screen.DeleteChar();
      break;
    case 25: {
      const int length = at(2);
      // The count sits behind the pattern: with a length of 3 the pattern is bytes 3 to 5 and the
      // count is byte 6.
      const int count = at(3 + length);
      for (int n = 0; n < count; ++n) {
        for (int i = 0; i < length; ++i) screen.Put(Byte(command, 3 + i));
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace door
