/*
 * Reads settings from the environment, an unset one as empty, and opens the messages file for
 * appending.
 */
#include "tools/dsz/reports.h"

#include <cstdlib>
#include <fcntl.h>

namespace dsz {

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

int Open_Messages_File(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

}  // namespace dsz
