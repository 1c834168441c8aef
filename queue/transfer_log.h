// The driver's report of each file it sent or tried, one line per file in the DSZ log form
// that BBS hosts and upload processors parse. The door names the file in DSZLOG; the driver
// appends a line as soon as a file's result is known, so the lines of files sent before a
// hang-up are kept.
//
//   z  57200 115200 bps 24691 cps   0 errors     0 1024 /srv/files/FILE.ZIP -1
//
// The status letter first, then bytes, line speed, characters per second, errors, flow
// stops and block size, then the rest of the line: the path and the serial number (-1 for
// none). Older drivers leave the serial number out, and some log the file's name only.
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
inline constexpr char TransferSkipped = 's';      // the receiver would not take it
inline constexpr int NoSerialNumber = -1;

struct TransferLogLine {
  char Status = TransferError;
  std::uint64_t Bytes = 0;
  std::uint32_t Speed = 0;
  std::uint32_t Cps = 0;
  std::uint32_t Errors = 0;
  std::string Rest;  // what follows the figures, as it stands; see Named_File
  std::uint32_t BlockSize = 1024;
};

// The line without its line end, Rest as it is.
std::string Format_Transfer_Log_Line(const TransferLogLine& line);

// The Rest a driver writes for the file at Path: the path, a blank and NoSerialNumber.
std::string Path_And_Serial(std::string_view path);

// A line in that form (a CR or LF at its end is ignored); nothing for any other text.
std::optional<TransferLogLine> Parse_Transfer_Log_Line(std::string_view text);

// Every line of a log's text that parses, in order.
std::vector<TransferLogLine> Parse_Transfer_Log(std::string_view text);

// Whether the driver that wrote a log puts its serial number after every path. A driver
// writes one serial number (its own) on every line, so a log of two lines or more that all
// end in the same integer was written with one; lines that end otherwise were not.
enum class SerialForm { Unknown, Written, NotWritten };
SerialForm Serial_Form_Of(const std::vector<TransferLogLine>& lines);

// The index in Given of the file Rest names: a given path, a given path followed by a
// blank and an integer (the serial number), or, for drivers that log names only, the name
// of exactly one of the given paths, with or without a serial number. Exact bytes count;
// a path named twice in Given is one file. Nothing when Rest names none of them. When Rest
// names one given file as it stands and another without its last word ("/f/DISK 2" with
// both "/f/DISK 2" and "/f/DISK" given), Form decides; with Unknown it names neither.
std::optional<std::size_t> Named_File(std::string_view rest, const std::vector<std::string>& given,
                                      SerialForm form = SerialForm::Unknown);

enum class FileResult { Sent, Skipped, NotSent };

// What a line says of its file, whose size on disk is FileBytes (nothing when unknown).
// E, L and their lower case are not sent, s is skipped, and every other letter, either
// case, is sent whole, but for 0 bytes of a file that is not empty.
FileResult Result_Of(const TransferLogLine& line, std::optional<std::uint64_t> fileBytes);

}  // namespace queue
