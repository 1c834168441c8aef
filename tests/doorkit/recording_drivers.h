// Drivers for the kit's tests: one records what the kit hands it, one sends to the caller.
#pragma once

#include <string>
#include <vector>

#include "doorkit/doorkit.h"

namespace doorkit_test {

class RecordingOutput : public doorkit::OutputDriver {
 public:
  void Write(std::string_view text) override { Pieces.emplace_back(text); Sent += text; }
  void WriteLine(std::string_view text) override { Sent += std::string(text) + "\r\n"; }
  void SetForeground(int) override {}
  void SetBackground(int) override {}
  void GoTo(int, int) override {}
  void ClearScreen() override { Sent += "<CLS>"; }
  void ClearToEndOfLine() override {}
  std::uint8_t Attribute() const override { return Attr; }
  void RestoreAttribute(std::uint8_t attribute) override { Restored = Attr = attribute; }

  std::vector<std::string> Pieces;
  std::string Sent;
  std::uint8_t Attr = 7;
  int Restored = -1;
};

// Sends everything straight to the caller, as a markup driver does with plain text.
class LineOutput : public RecordingOutput {
 public:
  void Write(std::string_view text) override { doorkit::SendToCaller(text); }
  void WriteLine(std::string_view text) override { doorkit::SendToCaller(std::string(text) + "\r\n"); }
  void ClearScreen() override { doorkit::SendToCaller("<CLS>"); }
};

class NoKeys : public doorkit::InputDriver {
 public:
  std::uint8_t ReadKey() override { return 0; }
};

class LineKeys : public doorkit::InputDriver {
 public:
  std::uint8_t ReadKey() override {
    for (;;) {
      const int byte = doorkit::ReadCallerByte(50);
      if (byte >= 0) return static_cast<std::uint8_t>(byte);
    }
  }
};

}  // namespace doorkit_test
