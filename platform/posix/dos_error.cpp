/*
 * Turns errno values into DOS error codes, using the path to tell a missing file from a missing
 * folder.
 */
#include "platform/dos_error.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>

namespace platform {

int System_Dos_Error(int) { return 0; }

int Dos_Error_For_Path(int err, const char* path) {
  if (err != ENOENT) return Dos_Error_From_Errno(err);
  std::string folder(path);
  const auto slash = folder.find_last_of('/');
  if (slash == std::string::npos) return DosFileNotFound;  // the current folder exists
  // A slash at 0 is kept: "/x" checks "/", while "a/b" checks "a".
  folder.resize(slash == 0 ? 1 : slash);
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return DosPathNotFound;
  return DosFileNotFound;
}

}  // namespace platform
