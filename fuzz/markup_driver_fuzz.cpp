// Feeds arbitrary text through the markup driver for each kind of caller, as a display file
// or a data text could, with screen operations mixed in: the page is never written out of
// bounds, the cursor stays on it, and when the text holds no escape or AVATAR bytes of its
// own the caller's terminal ends up showing exactly what the local screen shows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "door/terminal/markup_driver.h"
#include "tests/door/terminal/caller_model.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// A byte that starts an operation instead of text.
constexpr std::uint8_t OperationMark = 0xF5;

void Operate(door::MarkupDriver& driver, std::uint8_t which, std::uint8_t argument) {
  switch (which % 10) {
    case 0: driver.GoTo(argument % 90, which / 10 % 30); break;
    case 1: driver.SetForeground(argument); break;
    case 2: driver.SetBackground(argument); break;
    case 3: driver.SetAttribute(argument); break;
    case 4: driver.ClearScreen(); break;
    case 5: driver.ClearToEndOfLine(); break;
    case 6: driver.HighIntensity(); break;
    case 7: driver.LowIntensity(); break;
    case 8: driver.WriteLine(std::string(argument % 4, '-')); break;
    default: driver.SendAttribute(); break;
  }
}

// Escape, CAN and AVATAR bytes in the text, written as they are or by a D code, reach the caller's
// terminal as its own commands; the local screen then follows them only as far as it can.
bool HasOwnSequences(std::string_view data) {
  return data.find_first_of(std::string_view("\x0c\x16\x18\x19\x1b", 5)) != std::string_view::npos ||
         data.find("`d") != std::string_view::npos || data.find("`D") != std::string_view::npos;
}

void Run(std::string_view data, doorkit::CallerTerminal terminal, bool local) {
  platform::TextPage page;
  door_test::CallerModel model(terminal);
  std::function<void(std::string_view)> send;
  if (!local) send = [&model](std::string_view bytes) { model.Receive(bytes); };
  door::MarkupDriver driver(page, terminal, send);
  const std::size_t piece = data.empty() ? 1 : static_cast<std::uint8_t>(data[0]) % 150 + 1;
  std::string text;
  for (std::size_t i = 1; i < data.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(data[i]);
    if (byte == OperationMark && i + 2 < data.size()) {
      driver.Write(text);
      text.clear();
      Operate(driver, static_cast<std::uint8_t>(data[i + 1]), static_cast<std::uint8_t>(data[i + 2]));
      i += 2;
    } else {
      text += static_cast<char>(byte);
      if (text.size() >= piece) {
        driver.Write(text);
        text.clear();
      }
    }
    Require(page.CursorColumn >= 1 && page.CursorColumn <= platform::PageColumns);
    Require(page.CursorRow >= 1 && page.CursorRow <= page.Rows());
  }
  driver.Write(text);
  // What is still collected in a markup code comes out once a character ends it.
  driver.Write(" ");
  // After a glyph in column 80 the caller's terminal waits for the next one before it
  // wraps, where the local page wrapped at once: a CR brings the two cursors together.
  driver.Write("\r");
  if (!local && !HasOwnSequences(data)) {
    Require(door_test::FirstDifference(page, model.Page, terminal != doorkit::CallerTerminal::Plain).empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto terminal : {doorkit::CallerTerminal::Plain, doorkit::CallerTerminal::Ansi,
                              doorkit::CallerTerminal::Avatar}) {
    Run(text, terminal, false);
  }
  Run(text, doorkit::CallerTerminal::Ansi, true);
  return 0;
}
