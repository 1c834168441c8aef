#include "door/file_info.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "door/door_state.h"
#include "door/file_grid.h"
#include "doorkit/doorkit.h"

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

namespace {

// 0 when Path is a regular file the door may read (its status in St), NotRegular for
// anything else that opens, else the errno value.
constexpr int NotRegular = -1;
int Open_Regular(const std::string& path, struct stat& st) {
  // Not blocking: a queued name may be a pipe or a device, which must not hang the door.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno;
  const int error = fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : NotRegular;
  ::close(fd);
  return error;
}

}  // namespace

std::optional<std::uint64_t> FileSize(const std::string& path) {
  struct stat st {};
  if (Open_Regular(path, st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

std::string WhyNotReadable(const std::string& path) {
  struct stat st {};
  const int error = Open_Regular(path, st);
  if (error == 0) return {};
  return error == NotRegular ? "not a regular file" : std::strerror(error);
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
