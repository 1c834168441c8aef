// Display files (the welcome screen) sent through the door's output driver.
#include <cstring>

#include "doorkit/doorkit.h"
#include "doorkit/kit_state.h"
#include "platform/file_reading.h"

namespace doorkit {

std::string ShowDisplayFile(const std::string& name, std::string_view /*stopKeys*/, bool /*paging*/) {
  OutputDriver* output = Kit().Output;
  if (output == nullptr || name.empty()) return {};
  // Not waiting on a FIFO, and not reading a device that never ends.
  platform::RegularFileReader file;
  if (const int error = file.Open(name); error != 0)
    return error == platform::NotRegularFile ? "not a regular file" : std::strerror(error);
  std::string why;
  // Pieces of this size keep memory flat whatever the file's size.
  char piece[4096];
  for (;;) {
    int error = 0;
    const long n = file.Read(piece, sizeof piece, error);
    if (n < 0) why = std::strerror(error);
    if (n <= 0) break;
    // End of text as DOS marks it; what follows (a SAUCE record) is not for the screen.
    const void* end = std::memchr(piece, 0x1a, static_cast<std::size_t>(n));
    const std::size_t size = end != nullptr ? static_cast<const char*>(end) - piece : static_cast<std::size_t>(n);
    if (size > 0) output->Write(std::string_view(piece, size));
    if (end != nullptr) break;
  }
  file.Close();
  output->EndOfDisplayFile();
  return why;
}

}  // namespace doorkit
