// The fatal I/O stop: a file step marked fatal failed, so the program ends at once with
// the runtime's report "Runtime error N" and exit code N.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Runs each program's own exit path before the stop (the Manager restores the terminal,
// the door logs the runtime-error line). Site names the failing step for the report.
// The hook returns whether "Runtime error N" should still be printed on standard error;
// it may also end the program itself. A terminal in full-screen use is put back after the
// hook and before the report.
using FatalStopHook = std::function<bool(int code, std::uint16_t site)>;

void Set_Fatal_Stop_Hook(FatalStopHook hook);

[[noreturn]] void Fatal_IO_Stop(int code, std::uint16_t site = 0);

// Stops the program through Fatal_IO_Stop when Code is an error; returns otherwise.
inline void Fatal_If(int code, std::uint16_t site = 0) {
  if (code != 0) Fatal_IO_Stop(code, site);
}

}  // namespace platform
