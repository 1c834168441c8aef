#include "platform/shared_folder.h"

#include "platform/file_names.h"

namespace platform {

std::string Hard_Link_Text(const std::string& path) {
  return path.substr(Folder_Part(path).size()) + " has more than one name (a hard link): not written";
}

}  // namespace platform
