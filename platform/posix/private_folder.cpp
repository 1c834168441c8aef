/*
 * Makes or reuses a temporary folder for one program and user, and tests whether a folder can be
 * written.
 */
#include "platform/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/file_names.h"

namespace platform {

std::string Private_Temp_Folder(std::string_view program) {
  const char* base = std::getenv("TMPDIR");
  std::string folder = base != nullptr && *base != '\0' ? base : "/tmp";
  folder = With_Separator(folder) + std::string(program) + "-" + std::to_string(getuid());
  if (mkdir(folder.c_str(), 0700) != 0) {
    if (errno != EEXIST) return {};
    struct stat st {};
    // With lstat a link under the name is refused, even one leading to a folder this user owns.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return {};
  }
  return folder + "/";
}

bool Folder_Writable(const std::string& folder) { return access(folder.c_str(), W_OK | X_OK) == 0; }

}  // namespace platform
