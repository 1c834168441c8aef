// A model of the caller's terminal: the bytes the driver sent, carried out on a page of its
// own, so tests can check that the caller sees what the local screen shows. ANSI callers
// read escape sequences; AVATAR and plain callers AVATAR/0+ commands (plain callers are
// only ever sent the clear-screen one). Like the terminals callers use today, it keeps the
// cursor in column 80 after a glyph there until the next glyph, and CAN ends a sequence.
#pragma once

#include <string>
#include <string_view>

#include "door/terminal/avatar_commands.h"
#include "door/terminal/local_ansi.h"
#include "doorkit/doorkit.h"
#include "platform/text_page.h"

namespace door_test {

class CallerModel {
 public:
  explicit CallerModel(doorkit::CallerTerminal terminal) : Terminal_(terminal) { Screen_.SetDeferredWrap(true); }

  void Receive(std::string_view bytes) {
    for (const char ch : bytes) Receive(static_cast<std::uint8_t>(ch));
  }

  platform::TextPage Page;

 private:
  void Receive(std::uint8_t byte) {
    if (byte == 24 && !Avatar_.Collecting()) {  // CAN ends an escape sequence and shows nothing
      Screen_.Reset();
      return;
    }
    if (Terminal_ == doorkit::CallerTerminal::Ansi) {
      Screen_.Put(byte);
      return;
    }
    switch (Avatar_.Feed(byte)) {
      case door::AvatarCollector::Step::Passed:
        Screen_.Put(byte);
        break;
      case door::AvatarCollector::Step::Collecting:
        break;
      case door::AvatarCollector::Step::Complete: {
        const std::string command = Avatar_.Bytes();
        Avatar_.Clear();
        if (command.size() == 1) {
          Screen_.SetAttribute(3);
          Screen_.ClearScreen();
        } else {
          door::CarryOutAvatar(command, Screen_);
        }
        break;
      }
      case door::AvatarCollector::Step::Invalid: {
        const std::string text = Avatar_.Bytes();
        Avatar_.Clear();
        for (const char ch : text) Screen_.Put(static_cast<std::uint8_t>(ch));
        break;
      }
    }
  }

  doorkit::CallerTerminal Terminal_;
  door::LocalAnsi Screen_{Page};
  door::AvatarCollector Avatar_;
};

// Where the two pages differ first, or "" when they agree; attributes only when asked.
inline std::string FirstDifference(const platform::TextPage& a, const platform::TextPage& b, bool attributes) {
  if (a.CursorColumn != b.CursorColumn || a.CursorRow != b.CursorRow) {
    return "cursor " + std::to_string(a.CursorColumn) + "," + std::to_string(a.CursorRow) + " against " +
           std::to_string(b.CursorColumn) + "," + std::to_string(b.CursorRow);
  }
  for (int row = 1; row <= a.Rows(); ++row) {
    for (int column = 1; column <= platform::PageColumns; ++column) {
      const auto& x = a.At(column, row);
      const auto& y = b.At(column, row);
      if (x.Char != y.Char || (attributes && x.Attr != y.Attr)) {
        return "cell " + std::to_string(column) + "," + std::to_string(row) + ": " + std::to_string(x.Char) + "/" +
               std::to_string(x.Attr) + " against " + std::to_string(y.Char) + "/" + std::to_string(y.Attr);
      }
    }
  }
  return "";
}

}  // namespace door_test
