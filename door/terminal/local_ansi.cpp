/*
 * Interprets output bytes one at a time and keeps a text page and its cursor as a terminal would
 * show them. Put runs a small state machine: plain text goes to PutGlyph or the control codes,
 * while an escape sequence collects parameters until its final byte reaches Execute. The cursor
 * lives in the page and can be changed from outside, so methods that write at it first pass it
 * through MoveTo, which clamps it. MoveTo also forgets a pending wrap, so whoever needs that flag
 * must read it before moving.
 */
#include "door/terminal/local_ansi.h"

#include <algorithm>

#include "platform/pc_colors.h"

namespace door {

namespace {

constexpr std::uint8_t Esc = 27;
constexpr int Columns = platform::PageColumns;

}  // namespace

bool LocalAnsi::PrintsGlyph(std::uint8_t byte) const {
  if (State_ != State::Text) return false;
  // These codes must stay in step with the ones Put handles itself in its second switch.
  switch (byte) {
    case Esc: case '\r': case '\n': case 8: case 7: case '\t':
      return false;
    default:
      return true;
  }
}

bool LocalAnsi::Put(std::uint8_t byte) {
  EdgeWrap_ = EdgeWrap::None;
  switch (State_) {
    case State::Escape:
      // Back to Text first, so that a byte other than "[" falls through to the ordinary switch
      // below; a second ESC starts a new escape there.
      State_ = State::Text;
      if (byte == '[') {
        State_ = State::Sequence;
        // Zeroing matters: a parameter left out is never written, so in ESC[;5H the row reads as 0
        // and not as a value from an earlier sequence.
        Parameters_.fill(0);
        ParameterCount_ = 0;
        Private_ = false;
        return false;
      }
      // An escape not followed by "[" is dropped; the byte is ordinary output.
      break;
    case State::Sequence:
      if (byte >= '0' && byte <= '9') {
        if (ParameterCount_ == 0) ParameterCount_ = 1;
        if (ParameterCount_ <= MaxParameters) {
          int& value = Parameters_[ParameterCount_ - 1];
          // The cap keeps a long run of digits from overflowing the int.
          value = std::min(value * 10 + (byte - '0'), 9999);
        }
        return false;
      }
      if (byte == ';') {
        if (ParameterCount_ == 0) ParameterCount_ = 1;
        // The count may go one past the maximum, to 17, and stops there; digits are then dropped
        // instead of running into parameter 16.
        if (ParameterCount_ <= MaxParameters) ++ParameterCount_;
        return false;
      }
      if (byte >= 0x20 && byte <= 0x3F) {  // private markers and intermediates
        // The sequence is still read to its final byte, so ESC[?25h prints nothing, and Execute
        // then ignores it.
        Private_ = true;
        return false;
      }
      State_ = State::Text;
      if (byte >= 0x40 && byte <= 0x7E) return Execute(byte);
      // Any other byte abandons the sequence and is output as usual.
      break;
    case State::Text:
      break;
  }

  switch (byte) {
    case Esc:
      State_ = State::Escape;
      break;
    case '\r':
      MoveTo(1, Row());
      break;
    case '\n':
      // LineFeed leaves the flag alone. Without this, a line feed after a glyph in column 80 would
      // be followed by a second one at the next glyph.
      WrapPending_ = false;
      LineFeed();
      break;
    case 8:
      if (Column() > 1) MoveTo(Column() - 1, Row());
      break;
    case 7:  // the bell has no trace on the page
      break;
    case '\t':
      // Stops are at columns 9, 17 and so on: column 8 goes to 9, column 9 to 17, and from 73 on
      // the result 81 is cut to 80.
      MoveTo(std::min(Columns, (Column() - 1) / 8 * 8 + 9), Row());
      break;
    default:
      PutGlyph(byte);
      break;
  }
  return false;
}

void LocalAnsi::PutGlyph(std::uint8_t byte) {
  // Read before MoveTo, which clears it.
  const bool pending = WrapPending_;
  MoveTo(Column(), Row());  // the cursor may have been set from outside
  if (pending) {
    Page_.CursorColumn = 1;
    LineFeed();
  }
  const int column = Column();
  const int row = Row();
  if (InsertMode_) {
    // Runs from the right edge so that each cell is copied before it is overwritten; the character
    // in the last column is lost.
    for (int c = Columns; c > column; --c) Page_.At(c, row) = Page_.At(c - 1, row);
  }
  Page_.At(column, row) = {byte, Attribute_};
  EdgeWrap_ = EdgeWrap::None;
  if (column < Columns) {
    Page_.CursorColumn = column + 1;
  } else if (DeferredWrap_) {
    WrapPending_ = true;
  } else {
    Page_.CursorColumn = 1;
    // The row is the one from before the line feed. On the last row the feed scrolls, and the
    // glyph just written moves up with its row.
    EdgeWrap_ = row < Rows() ? EdgeWrap::Wrapped : EdgeWrap::Scrolled;
    LineFeed();
  }
}

void LocalAnsi::MoveTo(int column, int row) {
  WrapPending_ = false;
  Page_.CursorColumn = std::clamp(column, 1, Columns);
  Page_.CursorRow = std::clamp(row, 1, Rows());
}

// The column stays as it is; a caller that wants a new line sets it to 1 itself.
void LocalAnsi::LineFeed() {
  if (Row() < Rows()) {
    Page_.CursorRow = Row() + 1;
  } else {
    ScrollArea(true, 1, 1, 1, Columns, Rows());
  }
}

void LocalAnsi::BlankRow(int row) {
  for (int c = 1; c <= Columns; ++c) Page_.At(c, row) = {' ', Attribute_};
}

void LocalAnsi::ClearScreen() {
  Page_.Fill({' ', Attribute_});
  MoveTo(1, 1);
}

void LocalAnsi::ClearToEndOfLine() {
  MoveTo(Column(), Row());
  for (int c = Column(); c <= Columns; ++c) Page_.At(c, Row()) = {' ', Attribute_};
}

void LocalAnsi::InsertLines(int count) {
  ScrollArea(false, count, 1, Row(), Columns, Rows());
}

void LocalAnsi::DeleteLines(int count) {
  ScrollArea(true, count, 1, Row(), Columns, Rows());
}

void LocalAnsi::DeleteChar() {
  MoveTo(Column(), Row());
  for (int c = Column(); c < Columns; ++c) Page_.At(c, Row()) = Page_.At(c + 1, Row());
  Page_.At(Columns, Row()) = {' ', Attribute_};
}

// Copies in place, starting at the edge the text moves towards, so that no source row is
// overwritten before it is read. Up by 2 in rows 5 to 10: row 5 takes row 7, row 8 takes row 10,
// and 9 and 10 turn blank. Edges off the page are clamped, and a rectangle with crossed edges does
// nothing.
void LocalAnsi::ScrollArea(bool up, int count, int left, int top, int right, int bottom) {
  left = std::clamp(left, 1, Columns);
  right = std::clamp(right, 1, Columns);
  top = std::clamp(top, 1, Rows());
  bottom = std::clamp(bottom, 1, Rows());
  if (left > right || top > bottom) return;
  const int height = bottom - top + 1;
  if (count <= 0 || count > height) count = height;
  for (int i = 0; i < height; ++i) {
    const int row = up ? top + i : bottom - i;
    const int from = up ? row + count : row - count;
    const bool inside = up ? from <= bottom : from >= top;
    for (int c = left; c <= right; ++c) {
      Page_.At(c, row) = inside ? Page_.At(c, from) : platform::TextCell{' ', Attribute_};
    }
  }
}

void LocalAnsi::FillArea(std::uint8_t ch, std::uint8_t attribute, int rows, int columns) {
  MoveTo(Column(), Row());
  // The area is cut off at the page's edge, and 0 rows or columns fill nothing.
  const int lastRow = std::min(Rows(), Row() + rows - 1);
  const int lastColumn = std::min(Columns, Column() + columns - 1);
  for (int r = Row(); r <= lastRow; ++r) {
    for (int c = Column(); c <= lastColumn; ++c) Page_.At(c, r) = {ch, attribute};
  }
}

// The fallback serves only a parameter that was not reached; one left empty before a semicolon
// reads as 0, so callers that need at least 1 apply their own minimum.
int LocalAnsi::Parameter(int index, int otherwise) const {
  if (index >= ParameterCount_ || index >= MaxParameters) return otherwise;
  return Parameters_[index];
}

bool LocalAnsi::Execute(std::uint8_t final) {
  if (Private_) return false;
  // A count of 0 or none means 1, as terminals read it.
  const int count = std::max(1, Parameter(0, 1));
  switch (final) {
    case 'A':
      MoveTo(Column(), Row() - count);
      break;
    case 'B':
      MoveTo(Column(), Row() + count);
      break;
    case 'C':
      MoveTo(Column() + count, Row());
      break;
    case 'D':
      MoveTo(Column() - count, Row());
      break;
    case 'H':
    case 'f':
      // The sequence names the row first, MoveTo takes the column first.
      MoveTo(std::max(1, Parameter(1, 1)), std::max(1, Parameter(0, 1)));
      break;
    case 'J':
      if (Parameter(0, 0) == 2) ClearScreen();
      break;
    case 'K':
      if (Parameter(0, 0) == 0) ClearToEndOfLine();
      break;
    case 'L':
      InsertLines(count);
      break;
    case 'M':
      DeleteLines(count);
      break;
    case 'm':
      SelectRendition();
      return true;
    case 's':
      SavedColumn_ = Column();
      SavedRow_ = Row();
      break;
    case 'u':
      MoveTo(SavedColumn_, SavedRow_);
      break;
    default:
      break;
  }
  return false;
}

void LocalAnsi::SelectRendition() {
  // With no parameters one round still runs and reads the zeroed first entry, so ESC[m resets like
  // ESC[0m.
  const int count = std::min(std::max(ParameterCount_, 1), MaxParameters);
  for (int i = 0; i < count; ++i) {
    const int p = Parameters_[i];
    std::uint8_t a = Attribute_;
    if (p == 0) {
      a = 7;
    } else if (p == 1) {
      a |= 0x08;
    } else if (p == 5) {
      a |= 0x80;
    } else if (p == 7) {  // reverse: foreground and background colours swap
      // Intensity and blink stay in place: 0x1E becomes 0x69.
      a = static_cast<std::uint8_t>((a & 0x88) | ((a & 0x07) << 4) | ((a >> 4) & 0x07));
    } else if (p == 8) {  // concealed: foreground as the background
      // The intensity bit goes too, or the text would show in the bright shade: 0x1E becomes 0x11.
      a = static_cast<std::uint8_t>((a & 0xF0) | ((a >> 4) & 0x07));
    } else if (p == 22) {
      a &= static_cast<std::uint8_t>(~0x08);
    } else if (p == 25) {
      a &= 0x7F;
    } else if (p >= 30 && p <= 37) {
      // The same table serves both directions, as the PC and ANSI colour orders differ by swapping
      // red and blue bits. From attribute 7, ESC[1;31m gives 0x0F and then 0x0C.
      a = static_cast<std::uint8_t>((a & 0xF8) | platform::AnsiColor[p - 30]);
    } else if (p == 39) {
      a = static_cast<std::uint8_t>((a & 0xF8) | 7);
    } else if (p >= 40 && p <= 47) {
      a = static_cast<std::uint8_t>((a & 0x8F) | (platform::AnsiColor[p - 40] << 4));
    } else if (p == 49) {
      a &= 0x8F;
    }
    Attribute_ = a;
  }
}

}  // namespace door
