// The door's output driver: every text the door writes, and every display file the kit
// shows, passes here. It keeps the local screen and sends the caller's terminal the same
// picture in its own language (ANSI, AVATAR or plain text), turning the back-quote markup
// into colours and cursor moves. It writes nothing itself: the bytes for the caller go to
// the function it is given, the local screen is a page in memory.
//
// Choices of ours:
// - "`g" or "`d" without a comma: G takes the number as the column and keeps the row; D
//   writes the character once.
// - A move to column or row 0 goes to 1.
// - A glyph in column 80 leaves a caller's terminal of today at column 80 until the next
//   glyph, while the local page wraps at once; after one, the next move is an absolute
//   position, and a CR, LF, BS, tab, escape or AVATAR command is preceded by one (a space
//   and a backspace for a plain caller, or after the local page scrolled: each terminal
//   ends that at column 1 of the row below).
// - An escape sequence a text left half sent is ended (CAN to the caller) before the
//   driver's own moves, colours and clears, and after a display file; an AVATAR command a
//   display file leaves unfinished is dropped.
// - After a display file the caller's attribute is unknown: the next colour starts from
//   a reset, since the file may have left reverse video, underline and the like.
// - An AVATAR attribute command in the text also sets what an AVATAR caller is known to
//   show, and an ANSI colour sequence what an ANSI caller shows, so the next colour change
//   is sent when it is needed. A lone 12 (clear screen) leaves both screens in cyan.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "door/terminal/avatar_commands.h"
#include "door/terminal/local_ansi.h"
#include "door/terminal/markup.h"
#include "doorkit/doorkit.h"
#include "platform/text_page.h"

namespace door {

class MarkupDriver : public doorkit::OutputDriver {
 public:
  // sendToCaller is empty in a local call: nothing is sent then.
  MarkupDriver(platform::TextPage& localScreen, doorkit::CallerTerminal terminal,
               std::function<void(std::string_view bytes)> sendToCaller);

  // Runs after each chunk of text (the kit's carrier, time and key watch).
  void SetAfterChunk(std::function<void()> hook) { AfterChunk_ = std::move(hook); }

  // Longer texts are handled in chunks of this many characters.
  static constexpr std::size_t ChunkSize = 128;

  void Write(std::string_view text) override;
  void WriteLine(std::string_view text) override;

  void SetForeground(int colour) override;
  void SetBackground(int colour) override;
  void HighIntensity();
  void LowIntensity();
  // Plain callers: nothing happens, the local attribute included.
  void SetAttribute(std::uint8_t attribute);
  // Sends the current attribute when the caller is not known to show it already.
  void SendAttribute();

  void GoTo(int column, int row) override;
  void ClearScreen() override;
  void ClearToEndOfLine() override;

  std::uint8_t Attribute() const override { return Local_.Attribute(); }
  std::uint8_t LastSentAttribute() const { return LastSent_; }
  void RestoreAttribute(std::uint8_t attribute) override;
  void EndOfDisplayFile() override;
  // What the caller's terminal shows is not known (a host's screen came before): the next
  // colour is sent whole, from a reset.
  void ForgetCallerAttribute() { LastSentKnown_ = false; }

  doorkit::CallerTerminal Terminal() const { return Terminal_; }

 private:
  void Chunk(std::string_view chunk);
  void AvatarStage(std::uint8_t byte);
  void MarkupStage(char ch);
  void CarryOut(const MarkupCode& code);
  void CarryOutAvatarCommand(const std::string& command);
  // A character out of the markup stage: to the caller and onto the local screen.
  void Produce(std::uint8_t byte);
  void RepeatCharacter(std::uint8_t ch, int count);

  void Send(std::string_view bytes);
  void Flush();
  // Ends an escape sequence the text left half sent, on both screens.
  void EndTextSequence();
  // Brings the caller's cursor to the local one after a glyph in column 80.
  void SettleCallerCursor();
  // An absolute position, whatever the caller's cursor.
  void SendPosition(int column, int row);
  // Notes whether the last local write wrapped at the right edge (only with a caller).
  void NoteEdgeWrap();
  bool CallerCursorKnown() const { return EdgeWrap_ == LocalAnsi::EdgeWrap::None; }

  // The operations without the flush, for use inside a chunk.
  void DoSendAttribute();
  void DoSetForeground(int colour);
  void DoSetBackground(int colour);
  void DoSetAttribute(std::uint8_t attribute);
  void DoGoTo(int column, int row);
  void DoClearScreen();
  void DoClearToEndOfLine();

  LocalAnsi Local_;
  doorkit::CallerTerminal Terminal_;
  std::function<void(std::string_view)> SendToCaller_;
  std::function<void()> AfterChunk_;
  std::uint8_t LastSent_ = 7;
  // False once a display file may have left the caller's terminal in an attribute of its own.
  bool LastSentKnown_ = true;
  // How the local page last wrapped at the right edge while the caller's terminal may not have.
  LocalAnsi::EdgeWrap EdgeWrap_ = LocalAnsi::EdgeWrap::None;
  MarkupParser Markup_;
  AvatarCollector Avatar_;
  std::string Pending_;  // caller bytes of the operation under way
  std::string Text_;     // scratch for the markup stage
};

}  // namespace door
