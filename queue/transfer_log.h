// The driver's report of each file it sent or tried, one line per file in the DSZ log form
// that BBS hosts parse. The door names the file in DSZLOG; the driver appends a line as soon
// as a file's result is known, so the lines of files sent before a hang-up are kept.
//
//   Z  52608 38400 bps 3557 cps   0 errors     0 1024 /files/GAME.ZIP
//
// The status letter first, then bytes, line speed, characters per second, errors, flow
// stops and block size, then the path exactly as the file list named it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace queue {

inline constexpr const char* TransferLogVariable = "DSZLOG";

inline constexpr char TransferSent = 'Z';         // sent whole with ZMODEM
inline constexpr char TransferError = 'E';        // given up after errors
inline constexpr char TransferCarrierLost = 'L';  // the line went away

struct TransferLogLine {
  char Status = TransferError;
  std::uint64_t Bytes = 0;
  std::uint32_t Speed = 0;
  std::uint32_t Cps = 0;
  std::uint32_t Errors = 0;
  std::string Path;
};

// The line without its line end.
std::string Format_Transfer_Log_Line(const TransferLogLine& line);

// A line in that form (a CR or LF at its end is ignored); nothing for any other text.
std::optional<TransferLogLine> Parse_Transfer_Log_Line(std::string_view text);

// Every line of a log's text that parses, in order.
std::vector<TransferLogLine> Parse_Transfer_Log(std::string_view text);

// An upper-case letter other than E and L is a file sent whole: DSZ-compatible drivers
// write their protocol's letter; lower case is a file received.
bool Was_Sent(char status);

}  // namespace queue
