/*
 * Opens and closes descriptors, asking the fault seam first and noting failures for the later
 * report. The caller's descriptor variable changes hands only once an open has fully succeeded.
 */
#include "platform/descriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_error.h"
#include "platform/file_failure.h"
#include "platform/shared_folder.h"

namespace platform {

int Open_Descriptor(const std::string& path, int flags, FileStep step, int& fd) {
  if (const int fault = Check_File_Fault(step, path)) return fault;
  int opened = -1;
  if (const int err = Open_Shared_File(path, flags, opened)) return Note_Shared_File_Failure(step, path, err);
  struct stat st {};
  // Opening a folder for reading can succeed, so the type is checked on the open descriptor
  // itself.
  if (fstat(opened, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(opened);
    return Note_File_Failure(step, path, EISDIR, DosAccessDenied);
  }
  if (fd >= 0) ::close(fd);
  fd = opened;
  return DosOk;
}

int Close_Descriptor(int& fd, const std::string& path) {
  if (fd < 0) return Note_File_Failure(FileStep::Close, path, 0, DosFileNotOpen);
  // Returns before Fd is touched, so after a seam failure the file is still open and can be closed
  // again.
  if (const int fault = Check_File_Fault(FileStep::Close, path)) return fault;
  const int closing = fd;
  fd = -1;
  // The descriptor is gone whatever close reports, so the file counts as closed.
  if (::close(closing) != 0 && errno != EINTR) {
    const int err = errno;
    return Note_File_Failure(FileStep::Close, path, err, Dos_Error_From_Errno(err));
  }
  return DosOk;
}

}  // namespace platform
