#include "platform/file_faults.h"

#include <csignal>
#include <cstdlib>

namespace platform {

void Kill_Process_Outright() {
  raise(SIGKILL);
  std::abort();  // not reached: SIGKILL cannot be caught
}

}  // namespace platform
