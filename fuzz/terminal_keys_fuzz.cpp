// Feeds the key decoder arbitrary terminal input in pieces at arbitrary times.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/terminal_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::TerminalKeyDecoder decoder;
  if (size > 0 && (data[0] & 1)) decoder.Add_Sequence("\x1b[99z", platform::TerminalKey::F5);
  long now = 0;
  std::size_t at = 0;
  // Each piece: a length byte and a time step byte, then that many bytes of input.
  while (at + 2 <= size) {
    std::size_t length = data[at] % 16;
    now += data[at + 1] % 64;
    at += 2;
    length = length < size - at ? length : size - at;
    decoder.Feed(std::string_view(reinterpret_cast<const char*>(data + at), length), now);
    at += length;
  }
  decoder.Feed({}, now + platform::TerminalKeyDecoder::EscapeDelayMs);
  if (decoder.Ms_Until_Timeout(now + platform::TerminalKeyDecoder::EscapeDelayMs) != -1) __builtin_trap();
  return 0;
}
