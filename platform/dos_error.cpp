/*
 * Turns system errno values into DOS error numbers, and those numbers into message text. The plain
 * mapping sees only the number, so it answers 2 for ENOENT; the path variant adds a stat of the
 * parent folder to that one case and hands other values on unchanged.
 */
#include "platform/dos_error.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>

namespace platform {

int Dos_Error_From_Errno(int err) {
  switch (err) {
    case 0: return DosOk;
    case ENOENT: return DosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return DosPathNotFound;
    case EMFILE:
    case ENFILE: return DosTooManyOpenFiles;
    default: return DosAccessDenied;  // EACCES, EPERM, EROFS, EISDIR, EIO, ...
  }
}

std::string Dos_Error_Text(int error) {
  switch (error) {
    case DosFileNotFound: return "file not found";
    case DosPathNotFound: return "path not found";
    case DosTooManyOpenFiles: return "too many open files";
    case DosAccessDenied: return "access denied";
    case DosShortRead: return "a record could not be read whole";
    case DosShortWrite: return "a record could not be written whole (disk full?)";
    default: return "DOS error " + std::to_string(error);
  }
}

int Dos_Error_For_Path(int err, const char* path) {
  if (err != ENOENT) return Dos_Error_From_Errno(err);
  std::string folder(path);
  const auto slash = folder.find_last_of('/');
  if (slash == std::string::npos) return DosFileNotFound;  // the current folder exists
  // A slash at index 0 is the root itself, so "/X.CFG" keeps "/", while "data/X.CFG" is cut to
  // "data".
  folder.resize(slash == 0 ? 1 : slash);
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return DosPathNotFound;
  return DosFileNotFound;
}

}  // namespace platform
