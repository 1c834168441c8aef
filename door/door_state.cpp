#include "door/door_state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "doorkit/doorkit.h"

namespace door {
DoorState& Door() {
  static DoorState state;
  return state;
}

void SetColors(int foreground, int background) {
  doorkit::SetForeground(foreground);
  doorkit::SetBackground(background);
}

void SetColors(queue::ColorPair pair) { SetColors(pair.Fg, pair.Bg); }

std::string LockFailureReason(const queue::QueueLock& lock) { return lock.Path() + ": " + lock.Reason(); }

bool WritePageDump(const std::string& path) {
  const platform::TextPage& page = doorkit::LocalScreen();
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  const std::size_t cells = static_cast<std::size_t>(platform::PageColumns) * static_cast<std::size_t>(page.Rows());
  const bool written = std::fwrite(page.Cells(), sizeof(platform::TextCell), cells, out) == cells;
  return std::fclose(out) == 0 && written;
}

void EndDoor(int exitCode) {
  if (const char* path = std::getenv("GIVRO_PAGE_DUMP"); path != nullptr && *path != '\0') WritePageDump(path);
  // A caller who hung up during the transfer shows in the log as such; the clean-up after
  // it runs no watch of its own.
  doorkit::Watch();
  doorkit::End(exitCode);
}

}  // namespace door
