#include "door/file_info.h"

#include <cerrno>
#include <cstring>

#include "door/door_state.h"
#include "door/file_grid.h"
#include "doorkit/doorkit.h"
#include "platform/file_reading.h"

namespace door {
namespace {

void ClearBand() {
  SetColors(7, 0);
  for (int row = 11; row <= 21; ++row) {
    doorkit::GoTo(1, row);
    doorkit::ClearToEndOfLine();
  }
}

}  // namespace

std::uint32_t EstimateSpeed(std::uint32_t connectSpeed) { return connectSpeed == 0 ? 14400 : connectSpeed; }

std::uint64_t DownloadMinutes(std::uint64_t totalBytes, std::uint32_t speed) {
  if (speed == 0) speed = EstimateSpeed(speed);
  // Written so that a total near the 64-bit limit cannot overflow.
  const std::uint64_t seconds = totalBytes / speed * 8 + totalBytes % speed * 8 / speed;
  return seconds / 60;
}

// A queued name may be a pipe or a device, which must not hang the door: it is opened as a
// regular file only.
std::optional<std::uint64_t> FileSize(const std::string& path) {
  platform::RegularFileReader file;
  if (file.Open(path) != 0) return std::nullopt;
  return file.Size();
}

std::string WhyNotReadable(const std::string& path) {
  platform::RegularFileReader file;
  const int error = file.Open(path);
  if (error == 0) return {};
  return error == platform::NotRegularFile || error == EISDIR ? "not a regular file" : std::strerror(error);
}

void ShowFileInfo() {
  ClearBand();

  int count = 0;
  std::uint64_t total = 0;
  for (const OfferSlot& slot : *Door().Offers) {
    if (slot.FileName.empty()) continue;
    ++count;
    if (const std::optional<std::uint64_t> size = FileSize(slot.FileName)) {
      total += *size;
    } else {
      doorkit::Log("GV: Error getting filesize");
    }
  }
  const std::uint64_t minutes = DownloadMinutes(total, EstimateSpeed(doorkit::Caller().Speed));

  doorkit::GoTo(1, 12);
  doorkit::WriteLine("`c:`a11:FILE INFORMATION");
  doorkit::WriteLine("");
  doorkit::WriteLine("`c:`a7:Files for you: `a15:" + std::to_string(count));
  doorkit::WriteLine("`c:`a7:Total size: `a15:" + std::to_string(total) + " `a7:bytes.");
  doorkit::WriteLine("`c:`a7:Est. Download time: `a15:" + std::to_string(minutes) + "`a7: minutes.");
  doorkit::WriteLine("");
  doorkit::WriteLine("`c:`a14:PRESS ANY KEY");

  // Only the 0 of an extended key is taken; the menu bar ignores the scan code after it.
  doorkit::ReadKey();

  ClearBand();
  DrawFileGrid();
}

}  // namespace door
