#include "tools/dsz/sz_send.h"

#include "tools/dsz/reports.h"

namespace dsz {

// Windows has no lrzsz: DSZ_SZ left set from a Linux set-up must not pass for a send.
int Send_With_Sz(const std::string& sz, const std::vector<std::string>&, std::uint32_t) {
  Report("DSZ_SZ=" + sz + " asks for lrzsz's sz, which does not exist on Windows; unset DSZ_SZ to send with dsz's own sender; nothing was sent");
  return ExitCannotRun;
}

}  // namespace dsz
