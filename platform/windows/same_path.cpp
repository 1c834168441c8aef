/*
 * Compares paths by spelling alone, never asking the file system: "c:/a" and "C:\A" share the key
 * "C:\A".
 */
#include "platform/same_path.h"

#include "platform/cp437_case.h"

namespace platform {

std::string Path_Key(std::string_view path) {
  std::string key = Upper_Case_437(path);
  for (char& c : key)
    if (c == '/') c = '\\';
  return key;
}

bool Same_Path(std::string_view a, std::string_view b) { return a.size() == b.size() && Path_Key(a) == Path_Key(b); }

}  // namespace platform
