// The exit path: every end of the door passes here once, also a fatal I/O stop.
#include <cstdio>
#include <cstdlib>

#include "doorkit/doorkit.h"
#include "doorkit/kit_state.h"
#include "platform/fatal_stop.h"

namespace doorkit {

std::string RuntimeErrorLine(int code, std::uint16_t site) {
  char line[96];
  std::snprintf(line, sizeof line, "Runtime error %d at 0000:%04X within door, back to the BBS.", code, site);
  return line;
}

void RunExitPath() {
  KitState& kit = Kit();
  if (kit.Ending) return;
  kit.Ending = true;
  // The status rows are never drawn, so there are none to blank.
  if (!kit.Started) return;
  if (kit.Local && kit.Device != nullptr) kit.Device->Show(kit.Screen);
  // After a hang-up signal nobody reads the line any more; waiting for it would only stall
  // the exit until the host kills the door.
  if (!HangupSignalled()) kit.Line.Drain();
  kit.Line.Release();
  kit.Device = nullptr;
  kit.OwnDevice.reset();
  if (!kit.StderrIsCallerLine) {
    for (const std::string& line : kit.SysopLines) std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
  }
}

void TellSysop(std::string_view line) { Kit().SysopLines.emplace_back(line); }

void ArmExitPath() {
  static bool registered = false;
  if (!registered) std::atexit([] { RunExitPath(); });
  registered = true;
  platform::Set_Fatal_Stop_Hook([](int code, std::uint16_t site) {
    Log(RuntimeErrorLine(code, site));
    const bool local = Kit().Local;
    RunExitPath();
    // A remote caller's line is standard output and standard error: nothing goes there.
    return local;
  });
}

void End(int exitCode) {
  RunExitPath();
  std::exit(exitCode);
}

}  // namespace doorkit
