/*
 * Remembers the last failed file step and words it for a message. The Note functions overwrite a
 * single shared record and return the DOS number, so a failing step can note and return in one
 * statement. A later failure replaces the earlier one, also for a caller still holding the
 * reference from Last_File_Failure.
 */
#include "platform/file_failure.h"

#include <cerrno>
#include <cstring>

#include "platform/dos_error.h"
#include "platform/program_path.h"
#include "platform/shared_folder.h"

namespace platform {
namespace {

FileFailure& Last() {
  static FileFailure failure;
  return failure;
}

const char* Verb(FileStep step) {
  switch (step) {
    case FileStep::Open: return "cannot open";
    case FileStep::Create: return "cannot create";
    case FileStep::Read: return "cannot read";
    case FileStep::Write: return "cannot write";
    case FileStep::Seek: return "cannot position in";
    case FileStep::Close: return "cannot close";
    case FileStep::Delete: return "cannot delete";
    case FileStep::Rename: return "cannot rename";
    case FileStep::Flush: return "cannot force to disk";
    case FileStep::Size: return "cannot take the size of";
  }
  return "cannot use";
}

}  // namespace

int Note_File_Failure(FileStep step, const std::string& path, int err, int dosError) {
  Last() = FileFailure{step, path, err, dosError, -1, {}};
  return dosError;
}

// Records ELOOP but returns 5, where the plain errno mapping would give 3. An owner of 0 or more
// is what marks the record as a refused link; Note_File_Failure stores -1.
int Note_Refused_Link(FileStep step, const std::string& path, const std::string& linkPath, long long owner) {
  Last() = FileFailure{step, path, ELOOP, DosAccessDenied, owner, linkPath};
  return DosAccessDenied;
}

const FileFailure& Last_File_Failure() { return Last(); }

void Clear_File_Failure() { Last() = FileFailure{}; }

// The order runs from the most specific reason to the least: a refused link also carries an errno
// value, whose general text would hide the link and its owner.
std::string File_Failure_Reason(const FileFailure& failure) {
  if (failure.LinkOwner >= 0) return Refused_Link_Text(failure.LinkPath, failure.LinkOwner);
  if (failure.Errno == EMLINK) return Hard_Link_Text(failure.Path);
  // Windows' own reasons, which no errno text says.
  if (failure.DosError == DosSharingViolation || failure.DosError == DosLockViolation)
    return Dos_Error_Text(failure.DosError);
  if (failure.Errno != 0) return std::strerror(failure.Errno);
  // Reached when no system call set an error, as when Close_Descriptor is given a file that is not
  // open.
  switch (failure.DosError) {
    case DosShortRead: return "the file ends before a whole record";
    case DosShortWrite: return "a whole record could not be written (is the disk full?)";
    case DosFileNotOpen: return "the file is not open";
    case DosFileNotFound: return std::strerror(ENOENT);
    case DosPathNotFound: return std::strerror(ENOTDIR);
    case DosTooManyOpenFiles: return std::strerror(EMFILE);
    default: return std::strerror(EACCES);
  }
}

std::string Describe_File_Failure(const FileFailure& failure) {
  if (failure.DosError == 0) return {};
  // An empty path is shown as "."; others are made absolute, so the message does not depend on the
  // reader knowing the current folder.
  const std::string path = failure.Path.empty() ? std::string(".") : Absolute_Path(failure.Path);
  return std::string(Verb(failure.Step)) + " " + path + ": " + File_Failure_Reason(failure);
}

}  // namespace platform
