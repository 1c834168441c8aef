// Display files (the welcome screen) sent through the door's output driver.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "doorkit/doorkit.h"
#include "doorkit/kit_state.h"

namespace doorkit {

std::string ShowDisplayFile(const std::string& name, std::string_view /*stopKeys*/, bool /*paging*/) {
  OutputDriver* output = Kit().Output;
  if (output == nullptr || name.empty()) return {};
  // Not waiting on a FIFO, and not reading a device that never ends.
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::strerror(errno);
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
  }
  std::string why;
  // Pieces of this size keep memory flat whatever the file's size.
  char piece[4096];
  for (;;) {
    const ssize_t n = read(fd, piece, sizeof piece);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) why = std::strerror(errno);
    if (n <= 0) break;
    // End of text as DOS marks it; what follows (a SAUCE record) is not for the screen.
    const void* end = std::memchr(piece, 0x1a, static_cast<std::size_t>(n));
    const std::size_t size = end != nullptr ? static_cast<const char*>(end) - piece : static_cast<std::size_t>(n);
    if (size > 0) output->Write(std::string_view(piece, size));
    if (end != nullptr) break;
  }
  close(fd);
  output->EndOfDisplayFile();
  return why;
}

}  // namespace doorkit
