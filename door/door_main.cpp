#include "door/door_main.h"

#include <new>
#include <string>
#include <string_view>

#include "door/door_keys.h"
#include "door/door_state.h"
#include "door/download.h"
#include "door/file_grid.h"
#include "door/file_info.h"
#include "door/menu_bar.h"
#include "door/offer_table.h"
#include "doorkit/doorkit.h"
#include "platform/file_failure.h"
#include "platform/file_names.h"
#include "platform/free_memory.h"
#include "platform/program_path.h"
#include "queue/queue_lock.h"
#include "queue/queue_rewrite.h"

namespace door {
namespace {

constexpr std::size_t RequiredMemory = 4088;

// The exit status of a call that could not start because of the door folder's files, so
// that a host which logs it shows that something needs the sysop.
constexpr int ExitFolderProblem = 1;

// A start-up check failed: the reason in light red at the top left, then the end.
[[noreturn]] void FailStartup(std::string_view shown, std::string_view logged) {
  doorkit::WriteLine("\xFE  " + std::string(shown));
  doorkit::Log(logged);
  EndDoor();
}

// The same for a file of the door folder: the caller sees the same line, while the log and
// standard error also name the file and the system's reason.
[[noreturn]] void FailStartupOnFile(std::string_view shown, std::string_view logged, const std::string& why) {
  doorkit::WriteLine("\xFE  " + std::string(shown));
  doorkit::Log(logged);
  doorkit::Log("GV: " + why);
  doorkit::TellSysop("givro: " + why);
  EndDoor(ExitFolderProblem);
}

// The sysop's minute keys move off the arrows so that the local arrow keys reach the door.
void FreeArrowKeys() {
  doorkit::SetHotKey(ScanCtrlPgUp, doorkit::HotKey(ScanUp));
  doorkit::SetHotKey(ScanCtrlPgDn, doorkit::HotKey(ScanDown));
  doorkit::SetHotKey(ScanUp, nullptr);
  doorkit::SetHotKey(ScanDown, nullptr);
  doorkit::SetStatusBarFrozen(true);
}

// A pair the sysop never set (a fresh GIVRO.CFG is all zeros) draws text in the colour of
// its background; such a pair takes the readable colours the demo folder uses.
void MakeColoursReadable(queue::ConfigRecord& config) {
  const queue::ConfigRecord readable = queue::Readable_Colors();
  bool changed = false;
  auto fix = [&](queue::ColorPair& pair, queue::ColorPair fallback) {
    if (pair.Fg != pair.Bg) return;
    pair = fallback;
    changed = true;
  };
  fix(config.TextColor, readable.TextColor);
  fix(config.MenuBarColor, readable.MenuBarColor);
  fix(config.TaggedNameColor, readable.TaggedNameColor);
  fix(config.NormalNameColor, readable.NormalNameColor);
  if (changed) doorkit::Log("GV: Colours not configured (foreground equals background), using the defaults");
}

// A change under way (an append, a rewrite) is waited for, so the table is never read from
// half of it. A lock file that cannot be had at all does not stop the call: the rewrite
// by rename keeps every read whole, only a running append might be missed.
void LockQueueForReading(queue::QueueLock& lock) {
  using namespace std::chrono_literals;
  const queue::LockOutcome outcome = lock.Acquire(doorkit::DoorDirectory(), queue::LockKind::Shared,
                                                  queue::Lock_Wait(10s), [](int ms) { doorkit::Wait(ms); });
  if (outcome == queue::LockOutcome::Busy)
    FailStartup("Data file in use, try again later!", "GV: Data file in use, gave up waiting");
  if (outcome == queue::LockOutcome::Failed)
    doorkit::Log("GV: Cannot lock data file (" + LockFailureReason(lock) + "), reading it unlocked");
}

// The call goes on without it; the sysop learns which file is missing.
void ShowWelcomeScreen(const std::string& path) {
  const std::string why = doorkit::ShowDisplayFile(path, "", false);
  if (!why.empty()) doorkit::Log("GV: Cannot show welcome screen " + platform::Absolute_Path(path) + ": " + why);
}

}  // namespace

bool ReadConfig(const std::string& folder, queue::ConfigRecord& config, std::string& why) {
  platform::RecordFile file(queue::ConfigRecord::Bytes);
  platform::Clear_File_Failure();
  bool read = file.Open_For_Reading(platform::Existing_Name(folder, queue::ConfigFileName)) == 0 &&
              queue::Read_Config(file, config) == 0;
  if (file.Is_Open()) read = file.Close() == 0 && read;
  if (!read) why = platform::Describe_Last_File_Failure();
  return read;
}

void RunStartupChecks(DoorState& door) {
  SetColors(7, 0);
  doorkit::ClearScreen();
  SetColors(12, 0);

  if (platform::Largest_Free_Block() < RequiredMemory) FailStartup("Not enough memory!", "GV: Not enough memory to store download list");
  door.Offers.reset(new (std::nothrow) OfferTable());
  if (!door.Offers) FailStartup("Not enough memory!", "GV: Not enough memory to store download list");

  const std::string& folder = doorkit::DoorDirectory();
  std::string why;
  if (!ReadConfig(folder, door.Config, why))
    FailStartupOnFile("Couldn't read config file!", "GV: Couldn't read config file!", why);
  MakeColoursReadable(door.Config);
  if (door.QueueFile.Open(platform::Existing_Name(folder, queue::QueueFileName)) != 0)
    FailStartupOnFile("Couldn't open data file!", "GV: Couldn't open data file!",
                      platform::Describe_Last_File_Failure());
}

void RunDoor(int argc, char** argv) {
  doorkit::Startup(argc, argv);
  doorkit::Log("GV: Givro v1.0");
  doorkit::StatusBarPage(10);
  FreeArrowKeys();
  SetColors(7, 0);
  doorkit::ClearScreen();

  DoorState& door = Door();
  RunStartupChecks(door);

  const doorkit::CallerInfo& caller = doorkit::Caller();
  {
    queue::QueueLock lock;
    LockQueueForReading(lock);
    if (!LoadCallerEntries(door.QueueFile, caller, *door.Offers)) {
      doorkit::Log("GV: Terminating, no files found for " + caller.Name);
      EndDoor();
    }
  }

  ShowWelcomeScreen(door.Config.AnsiPath.Str());
  DrawFileGrid();

  for (;;) {
    switch (RunMenuBar()) {
      case MenuDownload:
        StartDownload();
        EndDoor();
      case MenuTagUntag:
        TagFiles();
        DrawFileGrid();
        break;
      case MenuFilesInfo:
        ShowFileInfo();
        break;
      default:
        EndDoor();
    }
  }
}

}  // namespace door
