// The line's parts that are the same on every system: telnet and the caller's bytes.
#include "doorkit/connection.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace doorkit {

TelnetSetting TelnetSettingFrom(const char* value, bool& known) {
  known = true;
  if (value == nullptr || *value == '\0' || std::strcmp(value, "auto") == 0) return TelnetSetting::Auto;
  if (std::strcmp(value, "on") == 0) return TelnetSetting::On;
  if (std::strcmp(value, "off") == 0) return TelnetSetting::Off;
  known = false;
  return TelnetSetting::Auto;
}

int Connection::ReadByte(int timeoutMs) {
  if (PendingAt_ >= Pending_.size()) {
    Pending_.clear();
    PendingAt_ = 0;
    // A read that held telnet commands alone brings no byte: the wait goes on for its time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    int wait = timeoutMs;
    while (TakeIn(wait) && Pending_.empty()) {
      if (timeoutMs > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        wait = static_cast<int>(std::max<long long>(left.count(), 0));
      }
    }
    if (Pending_.empty()) return -1;
  }
  return static_cast<unsigned char>(Pending_[PendingAt_++]);
}

bool Connection::TakeIn(int timeoutMs) {
  // Enough for any burst of keys; beyond it the caller's bytes wait in the line.
  constexpr std::size_t Limit = 4096;
  if (!IsOpen() || Lost_) return false;
  if (Pending_.size() - PendingAt_ >= Limit) {
    Pause(timeoutMs);
    return false;
  }
  char buffer[512];
  const int n = ReadSome(buffer, sizeof buffer, timeoutMs);
  if (n <= 0) return false;
  if (PendingAt_ > 0) {
    Pending_.erase(0, PendingAt_);
    PendingAt_ = 0;
  }
  const std::string_view got(buffer, static_cast<std::size_t>(n));
  if (Telnet_) {
    std::string replies;
    Decoder_.Feed(got, Pending_, replies);
    WriteRaw(replies);
  } else {
    Pending_.append(got);
  }
  return true;
}

void Connection::Write(std::string_view bytes) {
  if (!Telnet_) {
    WriteRaw(bytes);
    return;
  }
  Encoded_.clear();
  platform::Telnet_Encode(bytes, Encoded_);
  WriteRaw(Encoded_);
}

}  // namespace doorkit
