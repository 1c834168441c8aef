// The bytes a door session puts on the caller's line: the markup driver, which sends only
// what changed and the shortest cursor move, against a naive encoder that sends a full
// position and a full colour at every move and colour change. Reported as counters:
// caller_bytes per session; naive_over_driver, how many times more the naive encoder sends
// for the same session; and control_naive_over_driver, the same for the bytes that are not
// the session's text (which both send alike).
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "door/terminal/local_ansi.h"
#include "door/terminal/markup.h"
#include "door/terminal/markup_driver.h"
#include "platform/pc_colors.h"
#include "tests/door/terminal/door_session.h"

namespace {

using doorkit::CallerTerminal;

// The same markup and centring, but every GoTo a full position and every colour change a
// full colour, whatever the caller already shows.
class NaiveDriver : public doorkit::OutputDriver {
 public:
  NaiveDriver(CallerTerminal terminal, std::string& sent) : Terminal_(terminal), Sent_(sent) {}

  std::size_t TextBytes() const { return TextBytes_; }

  void Write(std::string_view text) override {
    for (std::size_t at = 0; at < text.size() || at == 0; at += 128) {
      const std::string_view chunk = text.substr(at, 128);
      if (const int column = door::CentringColumn(chunk); column > 0) GoTo(column, Screen_.Row());
      for (const char ch : chunk) {
        std::string out;
        door::MarkupCode code;
        if (Markup_.Feed(ch, out, code)) CarryOut(code);
        for (const char c : out) Produce(c);
      }
      if (text.empty()) break;
    }
  }
  void WriteLine(std::string_view text) override { Write(std::string(text) + "\r\n"); }
  void SetForeground(int colour) override {
    SetAttribute(static_cast<std::uint8_t>((Screen_.Attribute() & 0x70) | (colour & 0x0F) | (colour >= 16 ? 0x80 : 0)));
  }
  void SetBackground(int colour) override {
    SetAttribute(static_cast<std::uint8_t>((Screen_.Attribute() & 0x8F) | ((colour & 7) << 4)));
  }
  void GoTo(int column, int row) override {
    if (Terminal_ == CallerTerminal::Avatar) {
      Sent_ += {22, 8, static_cast<char>(row), static_cast<char>(column)};
    } else {
      Sent_ += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
    }
    Screen_.MoveTo(column, row);
  }
  void ClearScreen() override {
    Sent_ += ":\b \b";
    Sent_ += Terminal_ == CallerTerminal::Avatar ? std::string{22, 1, 3, 12} : "\x1b[0;36m\x1b[2J\x1b[H";
    Screen_.SetAttribute(3);
    Screen_.ClearScreen();
  }
  void ClearToEndOfLine() override {
    Sent_ += Terminal_ == CallerTerminal::Avatar ? std::string{22, 7} : "\x1b[K";
    Screen_.ClearToEndOfLine();
  }
  std::uint8_t Attribute() const override { return Screen_.Attribute(); }
  void RestoreAttribute(std::uint8_t attribute) override { Screen_.SetAttribute(attribute); }

 private:
  void SetAttribute(std::uint8_t a) {
    Screen_.SetAttribute(a);
    if (Terminal_ == CallerTerminal::Avatar) {
      Sent_ += {22, 1, static_cast<char>(a & 0x7F)};
      if (a & 0x80) Sent_ += {22, 2};
      return;
    }
    Sent_ += "\x1b[0;";
    if (a & 0x08) Sent_ += "1;";
    if (a & 0x80) Sent_ += "5;";
    Sent_ += "3" + std::to_string(platform::AnsiColor[a & 7]) + ";4" + std::to_string(platform::AnsiColor[(a >> 4) & 7]) + "m";
  }
  void CarryOut(const door::MarkupCode& code) {
    if (code.Letter == 'A') SetAttribute(static_cast<std::uint8_t>(door::ReadMarkupNumber(code.Argument).Value));
  }
  void Produce(char ch) {
    ++TextBytes_;
    Sent_ += ch;
    Screen_.Put(static_cast<std::uint8_t>(ch));
  }

  CallerTerminal Terminal_;
  std::string& Sent_;
  platform::TextPage Page_;
  door::LocalAnsi Screen_{Page_};
  door::MarkupParser Markup_;
  std::size_t TextBytes_ = 0;
};

std::size_t DriverBytes(CallerTerminal terminal) {
  platform::TextPage page;
  std::size_t bytes = 0;
  door::MarkupDriver driver(page, terminal, [&bytes](std::string_view sent) { bytes += sent.size(); });
  door_test::DoorSession(driver).Run();
  return bytes;
}

std::size_t NaiveBytes(CallerTerminal terminal, std::size_t* textBytes = nullptr) {
  std::string sent;
  NaiveDriver driver(terminal, sent);
  door_test::DoorSession(driver).Run();
  if (textBytes != nullptr) *textBytes = driver.TextBytes();
  return sent.size();
}

void Session(benchmark::State& state, CallerTerminal terminal, bool naive) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = naive ? NaiveBytes(terminal) : DriverBytes(terminal);
    benchmark::DoNotOptimize(bytes);
  }
  std::size_t text = 0;
  const auto naiveBytes = static_cast<double>(NaiveBytes(terminal, &text));
  const auto driverBytes = static_cast<double>(DriverBytes(terminal));
  state.counters["caller_bytes"] = static_cast<double>(bytes);
  state.counters["naive_over_driver"] = naiveBytes / driverBytes;
  state.counters["control_naive_over_driver"] =
      (naiveBytes - static_cast<double>(text)) / (driverBytes - static_cast<double>(text));
}

void BM_AnsiSession_Driver(benchmark::State& state) { Session(state, CallerTerminal::Ansi, false); }
void BM_AnsiSession_Naive(benchmark::State& state) { Session(state, CallerTerminal::Ansi, true); }
void BM_AvatarSession_Driver(benchmark::State& state) { Session(state, CallerTerminal::Avatar, false); }
void BM_AvatarSession_Naive(benchmark::State& state) { Session(state, CallerTerminal::Avatar, true); }

BENCHMARK(BM_AnsiSession_Driver);
BENCHMARK(BM_AnsiSession_Naive);
BENCHMARK(BM_AvatarSession_Driver);
BENCHMARK(BM_AvatarSession_Naive);

}  // namespace

BENCHMARK_MAIN();
