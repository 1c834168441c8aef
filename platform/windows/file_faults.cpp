#include "platform/file_faults.h"

#include <windows.h>

#include <cstdlib>

namespace platform {

void Kill_Process_Outright() {
  // 137 is how a shell reports a process that SIGKILL ended.
  TerminateProcess(GetCurrentProcess(), 137);
  std::abort();
}

}  // namespace platform
