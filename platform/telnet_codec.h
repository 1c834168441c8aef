// Telnet (RFC 854, 855) on a caller's line whose host left the protocol to us: the data
// going out has every 0xFF (IAC) doubled; what comes in has commands, option negotiations
// and subnegotiations taken out. The door's line and dsz's pump share it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

namespace telnet {
constexpr std::uint8_t Se = 240;
constexpr std::uint8_t Nop = 241;
constexpr std::uint8_t Sb = 250;
constexpr std::uint8_t Will = 251;
constexpr std::uint8_t Wont = 252;
constexpr std::uint8_t Do = 253;
constexpr std::uint8_t Dont = 254;
constexpr std::uint8_t Iac = 255;

constexpr std::uint8_t Binary = 0;
constexpr std::uint8_t Echo = 1;
constexpr std::uint8_t SuppressGoAhead = 3;
constexpr std::uint8_t WindowSize = 31;
}  // namespace telnet

// Appends Bytes to Out with every 0xFF doubled.
void Telnet_Encode(std::string_view bytes, std::string& out);

// The peer's bytes in, the data among them out. Keeps its state between calls, so a command
// split across two reads is still taken out whole.
class TelnetDecoder {
 public:
  // Appends the data bytes of Input to Data, and to Replies what to answer the peer: a
  // request to enable an option we do not take (any but BINARY, ECHO and SGA) is refused
  // with WONT or DONT. Those three stay as the host negotiated them, so they are never
  // answered: there is no acknowledging a mode already in effect, and no loop.
  void Feed(std::string_view input, std::string& data, std::string& replies);
  // Back to plain data, for a line that another program has read meanwhile.
  void Reset() { State_ = State::Data; }

 private:
  enum class State : std::uint8_t { Data, Command, Option, Sub, SubCommand };
  void Command(std::uint8_t byte);
  void Option(std::uint8_t byte, std::string& replies);

  State State_ = State::Data;
  std::uint8_t Verb_ = 0;
};

}  // namespace platform
