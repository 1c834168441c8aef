#include "platform/dos_error.h"

#include <cerrno>

namespace platform {

int System_Dos_Error(int err) {
  switch (err) {
    case EBUSY: return DosSharingViolation;
    case EDEADLK: return DosLockViolation;
    default: return 0;
  }
}

// Windows tells a missing folder (3) from a missing file (2) itself: a missing folder
// reaches here as ENOTDIR.
int Dos_Error_For_Path(int err, const char*) { return Dos_Error_From_Errno(err); }

}  // namespace platform
