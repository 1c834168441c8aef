#include "platform/telnet_codec.h"

#include <cstring>

namespace platform {
namespace {

bool HostsOption(std::uint8_t option) {
  return option == telnet::Binary || option == telnet::Echo || option == telnet::SuppressGoAhead;
}

// The next 0xFF in Bytes from At, or its size.
std::size_t NextIac(std::string_view bytes, std::size_t at) {
  const void* found = std::memchr(bytes.data() + at, telnet::Iac, bytes.size() - at);
  return found == nullptr ? bytes.size() : static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
}

}  // namespace

void Telnet_Encode(std::string_view bytes, std::string& out) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t iac = NextIac(bytes, at);
    if (iac == bytes.size()) {
      out.append(bytes.substr(at));
      return;
    }
    out.append(bytes.substr(at, iac + 1 - at));
    out.push_back(static_cast<char>(telnet::Iac));
    at = iac + 1;
  }
}

void TelnetDecoder::Feed(std::string_view input, std::string& data, std::string& replies) {
  std::size_t at = 0;
  while (at < input.size()) {
    if (State_ == State::Data) {
      // Data runs are copied whole: most reads hold no command at all.
      const std::size_t iac = NextIac(input, at);
      data.append(input.substr(at, iac - at));
      if (iac == input.size()) return;
      State_ = State::Command;
      at = iac + 1;
      continue;
    }
    const auto byte = static_cast<std::uint8_t>(input[at++]);
    switch (State_) {
      case State::Command:
        if (byte == telnet::Iac) {
          data.push_back(static_cast<char>(telnet::Iac));
          State_ = State::Data;
        } else {
          Command(byte);
        }
        break;
      case State::Option:
        Option(byte, replies);
        State_ = State::Data;
        break;
      case State::Sub:
        if (byte == telnet::Iac) State_ = State::SubCommand;
        break;
      case State::SubCommand:
        // IAC IAC inside is a data byte of the subnegotiation. Anything but SE means the
        // peer never closed it: the command that follows is taken as one.
        if (byte == telnet::Iac) {
          State_ = State::Sub;
        } else if (byte == telnet::Se) {
          State_ = State::Data;
        } else {
          Command(byte);
        }
        break;
      case State::Data:
        break;
    }
  }
}

void TelnetDecoder::Command(std::uint8_t byte) {
  if (byte >= telnet::Will) {
    Verb_ = byte;
    State_ = State::Option;
  } else if (byte == telnet::Sb) {
    State_ = State::Sub;
  } else {
    // NOP, data mark, break, go ahead and the like carry nothing for the door.
    State_ = State::Data;
  }
}

void TelnetDecoder::Option(std::uint8_t option, std::string& replies) {
  if (HostsOption(option)) return;
  // Requests to disable are met already: every other option is off here.
  if (Verb_ != telnet::Do && Verb_ != telnet::Will) return;
  replies.push_back(static_cast<char>(telnet::Iac));
  replies.push_back(static_cast<char>(Verb_ == telnet::Do ? telnet::Wont : telnet::Dont));
  replies.push_back(static_cast<char>(option));
}

}  // namespace platform
