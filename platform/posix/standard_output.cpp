/*
 * Sends bytes straight to standard output, resuming after short or interrupted writes and giving
 * up silently on any other failure.
 */
#include "platform/standard_output.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

void Write_Standard_Output(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace platform
