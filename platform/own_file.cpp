#include "platform/own_file.h"

#include <unistd.h>

namespace platform {

std::string Own_File_Name(std::string_view prefix, int node, std::string_view suffix) {
  std::string name(prefix);
  name += std::to_string(node);
  name += '-';
  name += std::to_string(getpid());
  name += suffix;
  return name;
}

}  // namespace platform
