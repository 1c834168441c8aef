#include "platform/file_names.h"

namespace platform {
namespace {

bool Is_Drive_Letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::string_view Path_Separators() { return "\\/"; }

std::size_t Root_Length(std::string_view path) {
  if (path.size() >= 2 && Is_Drive_Letter(path[0]) && path[1] == ':')
    return path.size() >= 3 && Is_Separator(path[2]) ? 3 : 2;
  if (path.size() >= 2 && Is_Separator(path[0]) && Is_Separator(path[1])) {
    // \\server\share\ (and \\?\ or \\.\ device paths, read the same way)
    const std::size_t server = path.find_first_of(Path_Separators(), 2);
    if (server == std::string_view::npos) return path.size();
    const std::size_t share = path.find_first_of(Path_Separators(), server + 1);
    return share == std::string_view::npos ? path.size() : share + 1;
  }
  return !path.empty() && Is_Separator(path[0]) ? 1 : 0;
}

bool Is_Absolute(std::string_view path) {
  const std::size_t root = Root_Length(path);
  return root > 1 && (root != 2 || path[1] != ':');
}

// The file system matches names without regard to letter case, so the name as given finds
// any case variant.
std::string Existing_Name(std::string_view folder, std::string_view name) {
  return With_Separator(folder) + std::string(name);
}

}  // namespace platform
