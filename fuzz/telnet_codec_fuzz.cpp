// The caller's telnet stream in arbitrary pieces: the pieces decode as the whole does, and
// data coded for the line comes back as it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/telnet_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  platform::TelnetDecoder whole;
  std::string wholeData, wholeReplies;
  whole.Feed(input, wholeData, wholeReplies);
  if (wholeData.size() > input.size() || wholeReplies.size() > input.size()) __builtin_trap();

  // Pieces cut where the input's own bytes say, so the fuzzer explores the cuts too.
  platform::TelnetDecoder pieces;
  std::string pieceData, pieceReplies;
  std::size_t at = 0;
  while (at < size) {
    const std::size_t length = 1 + data[at] % 7 < size - at ? 1 + data[at] % 7 : size - at;
    pieces.Feed(input.substr(at, length), pieceData, pieceReplies);
    at += length;
  }
  if (pieceData != wholeData || pieceReplies != wholeReplies) __builtin_trap();

  std::string coded, back, replies;
  platform::Telnet_Encode(input, coded);
  platform::TelnetDecoder again;
  again.Feed(coded, back, replies);
  if (back != input || !replies.empty()) __builtin_trap();
  return 0;
}
