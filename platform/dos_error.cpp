/*
 * Turns errno values into DOS error numbers and those numbers into messages. The system's own
 * mapping is asked first, so its more exact codes win over the general switch.
 */
#include "platform/dos_error.h"

#include <cerrno>
#include <string>

namespace platform {

int Dos_Error_From_Errno(int err) {
  if (const int own = System_Dos_Error(err)) return own;
  switch (err) {
    case 0: return DosOk;
    // ENOENT is always 2 here, even when a folder is what is missing; telling 3 from 2 needs the
    // path, which Dos_Error_For_Path takes.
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
    case DosSharingViolation: return "file in use by another program";
    case DosLockViolation: return "part of the file locked by another program";
    case DosAccessDenied: return "access denied";
    case DosShortRead: return "a record could not be read whole";
    case DosShortWrite: return "a record could not be written whole (disk full?)";
    default: return "DOS error " + std::to_string(error);
  }
}

}  // namespace platform
