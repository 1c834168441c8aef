#include "platform/fatal_stop.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/file_failure.h"
#include "platform/program_path.h"
#include "platform/terminal_restore.h"

namespace platform {
namespace {

FatalStopHook& Hook() {
  static FatalStopHook hook;
  return hook;
}

}  // namespace

void Set_Fatal_Stop_Hook(FatalStopHook hook) { Hook() = std::move(hook); }

void Fatal_IO_Stop(int code, std::uint16_t site) {
  bool print = true;
  // A hook that fails again must not loop back into the stop it is serving.
  if (FatalStopHook hook = std::exchange(Hook(), nullptr)) print = hook(code, site);
  // The report belongs on the normal screen, not on a full-screen page about to vanish.
  terminal_restore::Restore();
  if (print) {
    std::fprintf(stderr, "Runtime error %d\n", code);
    // The number alone does not say which file or why; the failed step does.
    const FileFailure& failure = Last_File_Failure();
    if (failure.DosError == code)
      std::fprintf(stderr, "%s: %s\n", Program_Short_Name().c_str(), Describe_File_Failure(failure).c_str());
    std::fflush(stderr);
  }
  std::exit(code);
}

}  // namespace platform
