// The local copy of the caller's screen. Text lands at the current attribute with the
// console's line rules (CR, LF, backspace, tab, wrap at column 80, scroll at the bottom),
// and the ANSI X3.64 sequences of a welcome screen are carried out on the page, so the
// sysop sees what an ANSI caller sees.
#pragma once

#include <array>
#include <cstdint>

#include "platform/text_page.h"

namespace door {

class LocalAnsi {
 public:
  explicit LocalAnsi(platform::TextPage& page) : Page_(page) {}

  // One byte of output. Returns true when it ended a select-graphic-rendition sequence,
  // that is when the attribute was set by the text itself.
  bool Put(std::uint8_t byte);
  // Writes the byte's glyph at the cursor, whatever its code, and advances.
  void PutGlyph(std::uint8_t byte);

  std::uint8_t Attribute() const { return Attribute_; }
  void SetAttribute(std::uint8_t attribute) { Attribute_ = attribute; }

  int Column() const { return Page_.CursorColumn; }
  int Row() const { return Page_.CursorRow; }
  int Rows() const { return Page_.Rows(); }
  // Clamped to the page.
  void MoveTo(int column, int row);

  // All in the current attribute; the cursor stays unless said otherwise.
  void ClearScreen();  // cursor to the top left
  void ClearToEndOfLine();
  void InsertLines(int count);
  void DeleteLines(int count);
  void DeleteChar();
  // Scrolls the rectangle (1-based, inclusive) up or down by count rows; count 0 or more
  // than its height blanks it.
  void ScrollArea(bool up, int count, int left, int top, int right, int bottom);
  // Fills rows x columns cells from the cursor with the character and attribute.
  void FillArea(std::uint8_t ch, std::uint8_t attribute, int rows, int columns);

  // Characters shift the rest of the row right instead of overwriting it.
  void SetInsertMode(bool on) { InsertMode_ = on; }
  bool InsertMode() const { return InsertMode_; }

  // Drops a half-received escape sequence.
  void Reset() { State_ = State::Text; }
  // True while an escape sequence is half received.
  bool InSequence() const { return State_ != State::Text; }
  // True when Put(byte) would write the byte's glyph at the cursor.
  bool PrintsGlyph(std::uint8_t byte) const;

  // What the last byte put did at the right edge: a glyph written in column 80 takes the
  // cursor to the next row at once (and scrolls on the last row).
  enum class EdgeWrap { None, Wrapped, Scrolled };
  EdgeWrap LastEdgeWrap() const { return EdgeWrap_; }

  // The way terminals of today wrap: a glyph written in column 80 leaves the cursor there,
  // and only the next glyph goes on to the next row; a move, CR, LF, BS or tab forgets it.
  // Off by default: the door's page wraps at once, as PC text screens do.
  void SetDeferredWrap(bool on) { DeferredWrap_ = on; }

 private:
  enum class State { Text, Escape, Sequence };
  static constexpr int MaxParameters = 16;

  void LineFeed();
  void BlankRow(int row);
  bool Execute(std::uint8_t final);
  void SelectRendition();
  int Parameter(int index, int otherwise) const;

  platform::TextPage& Page_;
  std::uint8_t Attribute_ = 7;
  bool InsertMode_ = false;
  bool DeferredWrap_ = false;
  bool WrapPending_ = false;
  EdgeWrap EdgeWrap_ = EdgeWrap::None;

  State State_ = State::Text;
  std::array<int, MaxParameters> Parameters_{};
  int ParameterCount_ = 0;
  bool Private_ = false;  // "?" and its kin, or intermediate bytes: sequences we do not carry out
  int SavedColumn_ = 1;
  int SavedRow_ = 1;
};

}  // namespace door
