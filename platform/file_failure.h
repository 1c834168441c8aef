// What the last failed file step was, on which file and why, so that a program ending on it
// can tell the sysop more than a DOS error number.
#pragma once

#include <cerrno>
#include <string>

#include "platform/file_faults.h"

namespace platform {

struct FileFailure {
  FileStep Step = FileStep::Open;
  std::string Path;
  int Errno = 0;     // the system's reason; 0 when there was none (a short read)
  int DosError = 0;  // what the step returned
  // A symbolic link not followed, since another user made it: its owner and its path.
  long long LinkOwner = -1;
  std::string LinkPath;
};

// Records a failure and returns DosError, so a step can end with "return Note_...".
int Note_File_Failure(FileStep step, const std::string& path, int err, int dosError);

// Records that Path could not be used, since the link at LinkPath, made by Owner, was not
// followed; returns the DOS error 5 (access denied).
int Note_Refused_Link(FileStep step, const std::string& path, const std::string& linkPath, long long owner);

// The last failure recorded; DosError 0 when none was since the last Clear.
const FileFailure& Last_File_Failure();
void Clear_File_Failure();

// "cannot write /srv/door/GIVRO.CFG: No space left on device": the step, the absolute path
// and the system's reason (for a short read or write, what fell short). Empty for none.
std::string Describe_File_Failure(const FileFailure& failure);
inline std::string Describe_Last_File_Failure() { return Describe_File_Failure(Last_File_Failure()); }

// A file the shared folder's rules would not use (another user's link, a hard link), as
// against one the system refused.
inline bool Is_Refused_Name(const FileFailure& failure) { return failure.LinkOwner >= 0 || failure.Errno == EMLINK; }

// The reason alone: strerror of Errno, or the DOS meaning when there is no errno.
std::string File_Failure_Reason(const FileFailure& failure);

}  // namespace platform
