#include "door/terminal/markup_driver.h"

#include <algorithm>

#include "door/terminal/caller_sequences.h"

namespace door {

namespace {

using doorkit::CallerTerminal;

constexpr std::uint8_t ClearAttribute = 3;  // cyan on black: a cleared screen's colour
constexpr char Esc = 27;
constexpr char Cancel = 24;  // CAN: a terminal drops the escape sequence it is reading
constexpr char AvatarPrefix = 22;
// There is no zero at the end, so the length must come from sizeof.
constexpr char AvatarClear[] = {AvatarPrefix, 1, ClearAttribute, 12};

// Negative numbers wrap: -1 gives 255, so "`a-1:" sets attribute 255. The colour codes do not look
// at Relative.
std::uint8_t LowByte(int value) { return static_cast<std::uint8_t>(value & 0xFF); }

// A column or row from an X, Y or G argument; relative sums are formed in 16 bits.
int Position(const MarkupNumber& number, int current) {
  if (!number.Relative) return LowByte(number.Value);
  // From column 5, "-10" gives -5 and so column 1. An absolute 300 was cut to 44 above.
  const int sum = static_cast<std::int16_t>(current + number.Value);
  return LowByte(std::max(sum, 1));
}

}  // namespace

MarkupDriver::MarkupDriver(platform::TextPage& localScreen, CallerTerminal terminal,
                           std::function<void(std::string_view bytes)> sendToCaller)
    : Local_(localScreen), Terminal_(terminal), SendToCaller_(std::move(sendToCaller)) {}

void MarkupDriver::Write(std::string_view text) {
  // The test comes last so that an empty text still makes one chunk, and with it one run of the
  // AfterChunk_ hook.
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
  // The move comes before any character of the chunk is handled; the "`c:" itself is later
  // swallowed by CarryOut. A centring code further into the chunk has no effect.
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
      // The collector is emptied before the command is carried out, so the next byte starts
      // afresh; the copy keeps the bytes.
      Avatar_.Clear();
      CarryOutAvatarCommand(command);
      break;
    }
    case AvatarCollector::Step::Invalid: {
      const std::string text = Avatar_.Bytes();
      Avatar_.Clear();
      // These go straight to the markup stage. Fed to the collector again, they could start the
      // same failed command once more.
      for (const char ch : text) MarkupStage(ch);
      break;
    }
  }
}

void MarkupDriver::CarryOutAvatarCommand(const std::string& command) {
  // A command may act at the cursor, so the caller's must first stand where the local one does.
  SettleCallerCursor();
  if (command.size() == 1) {  // the lone 12
    Local_.SetInsertMode(false);
    Local_.SetAttribute(ClearAttribute);
    if (Terminal_ == CallerTerminal::Ansi) {
      DoSendAttribute();  // an ANSI terminal clears in its own colour
    } else {
      LastSent_ = ClearAttribute;
      LastSentKnown_ = true;
    }
    Send(std::string_view(AvatarClear, sizeof AvatarClear));
    Local_.ClearScreen();
    return;
  }
  Send(command);
  CarryOutAvatar(command, Local_);
  NoteEdgeWrap();
  const bool setsAttribute = command[0] == AvatarPrefix && (command[1] == 1 || command[1] == 2);
  // The local page has already worked out the new attribute, so it is read back from there instead
  // of being decoded from the command.
  if (setsAttribute && Terminal_ == CallerTerminal::Avatar) {
    LastSent_ = Local_.Attribute();
    LastSentKnown_ = true;
  }
}

void MarkupDriver::MarkupStage(char ch) {
  if (!Markup_.Collecting() && ch != '`') {
    Produce(static_cast<std::uint8_t>(ch));
    return;
  }
  Text_.clear();
  MarkupCode code;
  const bool complete = Markup_.Feed(ch, Text_, code);
  // Characters of a code given up are ordinary output and are not looked at for markup again.
  for (const char out : Text_) Produce(static_cast<std::uint8_t>(out));
  if (complete) CarryOut(code);
}

void MarkupDriver::Produce(std::uint8_t byte) {
  // A glyph after one in column 80 lands at the start of the next row on both screens;
  // anything else would act on where the caller's cursor may not be.
  if (!CallerCursorKnown() && !Local_.PrintsGlyph(byte)) SettleCallerCursor();
  Send(std::string_view(reinterpret_cast<const char*>(&byte), 1));
  // When Put returns true, the sequence just passed on has set the colour on both screens, and
  // LastSent_ must follow or a later change would be left out or worked out from the wrong colour.
  if (Local_.Put(byte) && Terminal_ == CallerTerminal::Ansi) {
    LastSent_ = Local_.Attribute();
    LastSentKnown_ = true;
  }
  NoteEdgeWrap();
}

void MarkupDriver::NoteEdgeWrap() {
  EdgeWrap_ = SendToCaller_ ? Local_.LastEdgeWrap() : LocalAnsi::EdgeWrap::None;
}

void MarkupDriver::SettleCallerCursor() {
  const LocalAnsi::EdgeWrap wrap = EdgeWrap_;
  // Cleared first, because Produce calls this function while the cursor is unknown.
  EdgeWrap_ = LocalAnsi::EdgeWrap::None;
  if (wrap == LocalAnsi::EdgeWrap::None) return;
  // A position is enough after a plain wrap. After a scroll it is not: the caller's terminal may
  // still have to scroll, and only a further glyph makes it do so.
  if (Terminal_ != CallerTerminal::Plain && wrap == LocalAnsi::EdgeWrap::Wrapped) {
    SendPosition(Local_.Column(), Local_.Row());
    return;
  }
  // Whether the terminal wrapped already or waits for the next glyph, a space takes it to
  // column 2 of the row the local page is on.
  Produce(' ');
  Produce(8);
}

void MarkupDriver::SendPosition(int column, int row) {
  if (Terminal_ == CallerTerminal::Avatar) {
    Send(AvatarMove(0, 0, column, row));
    Local_.SetInsertMode(false);
  } else {
    Send(AnsiMove(0, 0, column, row));
  }
}

void MarkupDriver::EndTextSequence() {
  if (!Local_.InSequence()) return;
  Send(std::string_view(&Cancel, 1));
  Local_.Reset();
}

void MarkupDriver::RepeatCharacter(std::uint8_t ch, int count) {
  // The command takes three bytes whatever the count, so one or two characters are shorter written
  // out.
  if (Terminal_ == CallerTerminal::Avatar && count > 2) {
    Send(std::string{25, static_cast<char>(ch), static_cast<char>(count)});
    Local_.SetInsertMode(false);
    for (int i = 0; i < count; ++i) Local_.Put(ch);
    NoteEdgeWrap();
    return;
  }
  for (int i = 0; i < count; ++i) Produce(ch);
}

void MarkupDriver::CarryOut(const MarkupCode& code) {
  const std::string_view argument = code.Argument;
  // Serves the codes with one number. G and D split their argument at the comma and read each part
  // themselves, as "10,5" read whole gives 0.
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
      // Without a comma the substr takes the whole argument. In "`g+3,-1:" each part is relative
      // to its own coordinate: three columns right, one row up.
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
      // The count is a byte as well: "`d196,300:" writes character 196 only 44 times, and a count
      // of 0 writes nothing.
      const int count = comma == std::string_view::npos ? 1 : LowByte(ReadMarkupNumber(argument.substr(comma + 1)).Value);
      RepeatCharacter(ch, count);
      break;
    }
    default:  // C: centring is decided per chunk
      break;
  }
}

void MarkupDriver::Send(std::string_view bytes) {
  // In a local call Pending_ stays empty, so Flush returns before it could call an empty function.
  if (SendToCaller_) Pending_ += bytes;
}

void MarkupDriver::Flush() {
  if (Pending_.empty()) return;
  SendToCaller_(Pending_);
  Pending_.clear();
}

void MarkupDriver::DoSendAttribute() {
  EndTextSequence();
  const std::uint8_t attribute = Local_.Attribute();
  if (Terminal_ == CallerTerminal::Plain || (LastSentKnown_ && attribute == LastSent_)) return;
  if (EdgeWrap_ == LocalAnsi::EdgeWrap::Scrolled) {
    // The local page scrolled in the colour the caller's terminal still has; it scrolls too
    // before the colour changes, so its new row gets the same colour.
    Local_.SetAttribute(LastSent_);
    SettleCallerCursor();
    Local_.SetAttribute(attribute);
  }
  if (Terminal_ == CallerTerminal::Avatar) {
    if (LastSentKnown_) {
      Send(AvatarAttribute(LastSent_, attribute));
    } else {
      // This command carries the low seven bits only; the top bit, blinking, needs the second
      // command. Attribute 0x8F goes out as 0x0F and then the blink command.
      Send(std::string{AvatarPrefix, 1, static_cast<char>(attribute & 0x7F)});
      if ((attribute & 0x80) != 0) Send(std::string{AvatarPrefix, 2});
    }
    Local_.SetInsertMode(false);
  } else if (LastSentKnown_) {
    Send(AnsiAttribute(LastSent_, attribute));
  } else {
    // From a reset the terminal shows light grey on black (attribute 7).
    const std::string change = AnsiAttribute(7, attribute);
    // Cuts off the leading escape and bracket and the final "m", so that a change of "1;33" joins
    // the reset as "0;1;33". With no change, only the reset is sent.
    const std::string parameters = change.empty() ? "" : ";" + change.substr(2, change.size() - 3);
    Send(std::string{Esc} + "[0" + parameters + "m");
  }
  LastSent_ = attribute;
  LastSentKnown_ = true;
}

void MarkupDriver::DoSetForeground(int colour) {
  // Colours from 16 up are the same sixteen, blinking: 30 gives 14 with the blink bit, and on
  // background 1 that makes 0x9E. A colour below 16 turns blinking off.
  const std::uint8_t attribute = (Local_.Attribute() & 0x70) | (colour & 0x0F) | ((colour & 0xFF) >= 16 ? 0x80 : 0);
  Local_.SetAttribute(attribute);
  DoSendAttribute();
}

void MarkupDriver::DoSetBackground(int colour) {
  // Keeps the foreground and the blink bit; only three bits of the colour count, so 12 gives the
  // same background as 4.
  Local_.SetAttribute(static_cast<std::uint8_t>((Local_.Attribute() & 0x8F) | ((colour & 0x07) << 4)));
  DoSendAttribute();
}

void MarkupDriver::DoSetAttribute(std::uint8_t attribute) {
  if (Terminal_ == CallerTerminal::Plain) return;
  Local_.SetAttribute(attribute);
  DoSendAttribute();
}

void MarkupDriver::DoGoTo(int column, int row) {
  EndTextSequence();
  column = std::clamp(column, 1, platform::PageColumns);
  row = std::clamp(row, 1, Local_.Rows());
  int fromColumn = Local_.Column();
  int fromRow = Local_.Row();
  // After a wrap this may leave the caller's cursor unsettled; EdgeWrap_ stays set, and the next
  // output that depends on the cursor settles it.
  if (column == fromColumn && row == fromRow) return;
  if (!CallerCursorKnown() && Terminal_ != CallerTerminal::Plain) {
    if (EdgeWrap_ == LocalAnsi::EdgeWrap::Wrapped) {
      // No move is relative to a cursor that is not known: 0,0 leaves only the absolute ones.
      fromColumn = fromRow = 0;
      EdgeWrap_ = LocalAnsi::EdgeWrap::None;
    } else {
      // The space and backspace end where the local cursor already was, so fromColumn and fromRow
      // still hold.
      SettleCallerCursor();
    }
  }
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
      // Each step moves the cursor one place, so none runs longer than the page.
      for (int i = 0; Local_.Row() < row && i < Local_.Rows(); ++i) {
        Produce('\r');
        Produce('\n');
      }
      for (int i = 0; Local_.Column() < column && i < platform::PageColumns; ++i) Produce(' ');
      for (int i = 0; Local_.Column() > column && i < platform::PageColumns; ++i) Produce(8);
      break;
  }
}

void MarkupDriver::DoClearScreen() {
  EndTextSequence();
  // A colon rubbed out again: the caller's screen is written to once before it clears.
  for (const std::uint8_t byte : {':', '\b', ' ', '\b'}) Produce(byte);
  Local_.SetAttribute(ClearAttribute);
  // Set without DoSendAttribute, because the clearing bytes below carry the colour themselves.
  LastSent_ = ClearAttribute;
  Local_.SetInsertMode(false);
  Local_.ClearScreen();
  if (Terminal_ == CallerTerminal::Ansi) {
    Send(std::string{Esc} + "[0;36m" + Esc + "[2J" + Esc + "[H");
  } else {
    Send(std::string_view(AvatarClear, sizeof AvatarClear));
  }
  LastSentKnown_ = true;
  EdgeWrap_ = LocalAnsi::EdgeWrap::None;
}

void MarkupDriver::DoClearToEndOfLine() {
  EndTextSequence();
  // The erase starts at the caller's own cursor, so after a wrap it would otherwise clear the
  // wrong row. For a plain caller Produce sees to this.
  if (Terminal_ != CallerTerminal::Plain) SettleCallerCursor();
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
      // Stops with the cursor in column 80, as a space written there would wrap to the next row.
      // From column 70 that is ten spaces.
      for (int i = 0; Local_.Column() < platform::PageColumns && i < platform::PageColumns; ++i) Produce(' ');
      break;
  }
}

// The public operations flush once at the end, so all the bytes of one call go out together.
// Inside a chunk the Do versions are used, and Chunk flushes.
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
  // Nothing is sent: later changes are simply worked out from this attribute. LastSentKnown_ is
  // left alone, so after a display file the next colour still begins with a reset.
  Local_.SetAttribute(attribute);
  LastSent_ = attribute;
}

void MarkupDriver::EndOfDisplayFile() {
  EndTextSequence();
  // An AVATAR command the file left unfinished has gone to neither screen yet; completed by
  // the door's next text it would swallow the first bytes of it.
  if (Avatar_.Collecting()) Avatar_.Clear();
  ForgetCallerAttribute();
  Flush();
}

}  // namespace door
