// A driver's transfer log as the door reads it: any bytes give lines that write back to
// themselves, and each names one of the door's files or none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "queue/transfer_log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> given = {"/f/a.zip", "/g/a.zip", "/f/b c 2", "/f/b c", "d", "/f/a.zip"};
  const std::vector<queue::TransferLogLine> lines = queue::Parse_Transfer_Log(text);
  const queue::SerialForm form = queue::Serial_Form_Of(lines);
  for (const queue::TransferLogLine& line : lines) {
    const auto again = queue::Parse_Transfer_Log_Line(queue::Format_Transfer_Log_Line(line));
    if (!again || again->Status != line.Status || again->Bytes != line.Bytes || again->Speed != line.Speed ||
        again->Cps != line.Cps || again->Errors != line.Errors || again->Rest != line.Rest ||
        again->BlockSize != line.BlockSize)
      std::abort();
    // A path, or a name, then at most a serial number.
    if (const auto file = queue::Named_File(line.Rest, given, form)) {
      if (*file >= given.size()) std::abort();
      const std::string& path = given[*file];
      if (!line.Rest.starts_with(path) && !line.Rest.starts_with(path.substr(path.rfind('/') + 1))) std::abort();
    }
    queue::Result_Of(line, std::nullopt);
  }
  return 0;
}
