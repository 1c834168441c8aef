/*
 * Compares paths byte for byte, so the key is the path unchanged.
 */
#include "platform/same_path.h"

namespace platform {

std::string Path_Key(std::string_view path) { return std::string(path); }

bool Same_Path(std::string_view a, std::string_view b) { return a == b; }

}  // namespace platform
