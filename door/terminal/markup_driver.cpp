#include "door/terminal/markup_driver.h"

#include <algorithm>

#include "door/terminal/caller_sequences.h"

namespace door {

namespace {

using doorkit::CallerTerminal;

constexpr std::uint8_t ClearAttribute = 3;  // cyan on black: a cleared screen's colour
constexpr char Esc = 27;
constexpr char AvatarPrefix = 22;
constexpr char AvatarClear[] = {AvatarPrefix, 1, ClearAttribute, 12};

std::uint8_t LowByte(int value) { return static_cast<std::uint8_t>(value & 0xFF); }

// A column or row from an X, Y or G argument; relative sums are formed in 16 bits.
int Position(const MarkupNumber& number, int current) {
  if (!number.Relative) return LowByte(number.Value);
  const int sum = static_cast<std::int16_t>(current + number.Value);
  return LowByte(std::max(sum, 1));
}

}  // namespace

MarkupDriver::MarkupDriver(platform::TextPage& localScreen, CallerTerminal terminal,
                           std::function<void(std::string_view bytes)> sendToCaller)
    : Local_(localScreen), Terminal_(terminal), SendToCaller_(std::move(sendToCaller)) {}

void MarkupDriver::Write(std::string_view text) {
  do {
    Chunk(text.substr(0, ChunkSize));
    text.remove_prefix(std::min(text.size(), ChunkSize));
  } while (!text.empty());
}

void MarkupDriver::WriteLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  Write(line);
}

void MarkupDriver::Chunk(std::string_view chunk) {
  if (const int column = CentringColumn(chunk); column > 0) DoGoTo(column, Local_.Row());
  for (const char ch : chunk) AvatarStage(static_cast<std::uint8_t>(ch));
  Flush();
  if (AfterChunk_) AfterChunk_();
}

void MarkupDriver::AvatarStage(std::uint8_t byte) {
  switch (Avatar_.Feed(byte)) {
    case AvatarCollector::Step::Passed:
      MarkupStage(static_cast<char>(byte));
      break;
    case AvatarCollector::Step::Collecting:
      break;
    case AvatarCollector::Step::Complete: {
      const std::string command = Avatar_.Bytes();
      Avatar_.Clear();
      CarryOutAvatarCommand(command);
      break;
    }
    case AvatarCollector::Step::Invalid: {
      const std::string text = Avatar_.Bytes();
      Avatar_.Clear();
      for (const char ch : text) MarkupStage(ch);
      break;
    }
  }
}

void MarkupDriver::CarryOutAvatarCommand(const std::string& command) {
  if (command.size() == 1) {  // the lone 12
    Local_.SetInsertMode(false);
    Local_.SetAttribute(ClearAttribute);
    if (Terminal_ == CallerTerminal::Ansi) {
      DoSendAttribute();  // an ANSI terminal clears in its own colour
    } else {
      LastSent_ = ClearAttribute;
    }
    Send(std::string_view(AvatarClear, sizeof AvatarClear));
    Local_.ClearScreen();
    return;
  }
  Send(command);
  CarryOutAvatar(command, Local_);
  const bool setsAttribute = command[0] == AvatarPrefix && (command[1] == 1 || command[1] == 2);
  if (setsAttribute && Terminal_ == CallerTerminal::Avatar) LastSent_ = Local_.Attribute();
}

void MarkupDriver::MarkupStage(char ch) {
  if (!Markup_.Collecting() && ch != '`') {
    Produce(static_cast<std::uint8_t>(ch));
    return;
  }
  Text_.clear();
  MarkupCode code;
  const bool complete = Markup_.Feed(ch, Text_, code);
  for (const char out : Text_) Produce(static_cast<std::uint8_t>(out));
  if (complete) CarryOut(code);
}

void MarkupDriver::Produce(std::uint8_t byte) {
  Send(std::string_view(reinterpret_cast<const char*>(&byte), 1));
  if (Local_.Put(byte) && Terminal_ == CallerTerminal::Ansi) LastSent_ = Local_.Attribute();
}

void MarkupDriver::RepeatCharacter(std::uint8_t ch, int count) {
  if (Terminal_ == CallerTerminal::Avatar && count > 2) {
    Send(std::string{25, static_cast<char>(ch), static_cast<char>(count)});
    Local_.SetInsertMode(false);
    for (int i = 0; i < count; ++i) Local_.Put(ch);
    return;
  }
  for (int i = 0; i < count; ++i) Produce(ch);
}

void MarkupDriver::CarryOut(const MarkupCode& code) {
  const std::string_view argument = code.Argument;
  const MarkupNumber number = ReadMarkupNumber(argument);
  switch (code.Letter) {
    case 'A':
      DoSetAttribute(LowByte(number.Value));
      break;
    case 'F':
      DoSetForeground(LowByte(number.Value));
      break;
    case 'B':
      DoSetBackground(LowByte(number.Value));
      break;
    case 'H':
      Local_.SetAttribute(static_cast<std::uint8_t>(Local_.Attribute() | 0x08));
      DoSendAttribute();
      break;
    case 'L':
      Local_.SetAttribute(static_cast<std::uint8_t>(Local_.Attribute() & ~0x08));
      DoSendAttribute();
      break;
    case 'E':
      DoClearToEndOfLine();
      break;
    case 'S':
      DoClearScreen();
      break;
    case 'X':
      DoGoTo(Position(number, Local_.Column()), Local_.Row());
      break;
    case 'Y':
      DoGoTo(Local_.Column(), Position(number, Local_.Row()));
      break;
    case 'G': {
      const std::size_t comma = argument.find(',');
      const int column = Position(ReadMarkupNumber(argument.substr(0, comma)), Local_.Column());
      const int row = comma == std::string_view::npos
                          ? Local_.Row()
                          : Position(ReadMarkupNumber(argument.substr(comma + 1)), Local_.Row());
      DoGoTo(std::max(column, 1), std::max(row, 1));
      break;
    }
    case 'D': {
      const std::size_t comma = argument.find(',');
      const std::uint8_t ch = LowByte(ReadMarkupNumber(argument.substr(0, comma)).Value);
      const int count = comma == std::string_view::npos ? 1 : LowByte(ReadMarkupNumber(argument.substr(comma + 1)).Value);
      RepeatCharacter(ch, count);
      break;
    }
    default:  // C: centring is decided per chunk
      break;
  }
}

void MarkupDriver::Send(std::string_view bytes) {
  if (SendToCaller_) Pending_ += bytes;
}

void MarkupDriver::Flush() {
  if (Pending_.empty()) return;
  SendToCaller_(Pending_);
  Pending_.clear();
}

void MarkupDriver::DoSendAttribute() {
  const std::uint8_t attribute = Local_.Attribute();
  if (Terminal_ == CallerTerminal::Plain || attribute == LastSent_) return;
  if (Terminal_ == CallerTerminal::Avatar) {
    Send(AvatarAttribute(LastSent_, attribute));
    Local_.SetInsertMode(false);
  } else {
    Send(AnsiAttribute(LastSent_, attribute));
  }
  LastSent_ = attribute;
}

void MarkupDriver::DoSetForeground(int colour) {
  const std::uint8_t attribute = (Local_.Attribute() & 0x70) | (colour & 0x0F) | ((colour & 0xFF) >= 16 ? 0x80 : 0);
  Local_.SetAttribute(attribute);
  DoSendAttribute();
}

void MarkupDriver::DoSetBackground(int colour) {
  Local_.SetAttribute(static_cast<std::uint8_t>((Local_.Attribute() & 0x8F) | ((colour & 0x07) << 4)));
  DoSendAttribute();
}

void MarkupDriver::DoSetAttribute(std::uint8_t attribute) {
  if (Terminal_ == CallerTerminal::Plain) return;
  Local_.SetAttribute(attribute);
  DoSendAttribute();
}

void MarkupDriver::DoGoTo(int column, int row) {
  column = std::clamp(column, 1, platform::PageColumns);
  row = std::clamp(row, 1, Local_.Rows());
  const int fromColumn = Local_.Column();
  const int fromRow = Local_.Row();
  if (column == fromColumn && row == fromRow) return;
  switch (Terminal_) {
    case CallerTerminal::Avatar:
      Send(AvatarMove(fromColumn, fromRow, column, row));
      Local_.SetInsertMode(false);
      Local_.MoveTo(column, row);
      break;
    case CallerTerminal::Ansi:
      Send(AnsiMove(fromColumn, fromRow, column, row));
      Local_.MoveTo(column, row);
      break;
    case CallerTerminal::Plain:
      // The plain caller's cursor moves only by what is written; rows are never gone up.
      while (Local_.Row() < row) {
        Produce('\r');
        Produce('\n');
      }
      while (Local_.Column() < column) Produce(' ');
      while (Local_.Column() > column) Produce(8);
      break;
  }
}

void MarkupDriver::DoClearScreen() {
  // A colon rubbed out again: the caller's screen is written to once before it clears.
  for (const std::uint8_t byte : {':', '\b', ' ', '\b'}) Produce(byte);
  Local_.SetAttribute(ClearAttribute);
  LastSent_ = ClearAttribute;
  Local_.SetInsertMode(false);
  Local_.ClearScreen();
  if (Terminal_ == CallerTerminal::Ansi) {
    Send(std::string{Esc} + "[0;36m" + Esc + "[2J" + Esc + "[H");
  } else {
    Send(std::string_view(AvatarClear, sizeof AvatarClear));
  }
}

void MarkupDriver::DoClearToEndOfLine() {
  Local_.ClearToEndOfLine();
  switch (Terminal_) {
    case CallerTerminal::Avatar:
      Send(std::string{AvatarPrefix, 7});
      Local_.SetInsertMode(false);
      break;
    case CallerTerminal::Ansi:
      Send(std::string{Esc} + "[K");
      break;
    case CallerTerminal::Plain:
      while (Local_.Column() < platform::PageColumns) Produce(' ');
      break;
  }
}

void MarkupDriver::SendAttribute() {
  DoSendAttribute();
  Flush();
}

void MarkupDriver::SetForeground(int colour) {
  DoSetForeground(colour);
  Flush();
}

void MarkupDriver::SetBackground(int colour) {
  DoSetBackground(colour);
  Flush();
}

void MarkupDriver::HighIntensity() {
  CarryOut(MarkupCode{'H', {}});
  Flush();
}

void MarkupDriver::LowIntensity() {
  CarryOut(MarkupCode{'L', {}});
  Flush();
}

void MarkupDriver::SetAttribute(std::uint8_t attribute) {
  DoSetAttribute(attribute);
  Flush();
}

void MarkupDriver::GoTo(int column, int row) {
  DoGoTo(column, row);
  Flush();
}

void MarkupDriver::ClearScreen() {
  DoClearScreen();
  Flush();
}

void MarkupDriver::ClearToEndOfLine() {
  DoClearToEndOfLine();
  Flush();
}

void MarkupDriver::RestoreAttribute(std::uint8_t attribute) {
  Local_.SetAttribute(attribute);
  LastSent_ = attribute;
}

}  // namespace door
