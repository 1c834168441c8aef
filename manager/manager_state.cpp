#include "manager/manager_state.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "console/video.h"
#include "manager/desktop.h"
#include "manager/main_menu.h"
#include "platform/cp437.h"
#include "platform/fatal_stop.h"
#include "platform/file_failure.h"
#include "platform/file_names.h"
#include "platform/program_path.h"
#include "platform/shared_folder.h"
#include "queue/queue_rewrite.h"
#include "ui/boxes.h"
#include "ui/framework.h"
#include "ui/menu_bar.h"

namespace manager {
namespace {

// The Manager works in the folder it is started in; names are looked up there.
constexpr const char* WorkFolder = "";
// A start that cannot have its files ends as a start without a terminal does.
constexpr int ExitStartFailed = 1;

void Open_Queue_File(ManagerStateRecord& state) {
  state.QueueFileName = platform::Existing_Name(WorkFolder, queue::QueueFileName);
  if (state.QueueFile.Open(state.QueueFileName) == 0) return;
  // Only a missing queue file is created: creating empties the file, and a queue that is
  // there but could not be opened just now must not lose its entries.
  if (!platform::File_Exists(state.QueueFileName) && state.QueueFile.Create(state.QueueFileName) == 0) return;
  const std::string why = platform::Describe_Last_File_Failure();
  ui::Error_Box("Can't create datafile");
  ui::End_Program(ExitStartFailed, "Can't create datafile: " + why);
}

// True when the whole record was read. A shorter file still leaves its bytes at the start
// of the record. OpenWhy tells why a file that is there could not be opened.
bool Read_Config_File(ManagerStateRecord& state, std::string& openWhy) {
  platform::RecordFile file(queue::ConfigRecord::Bytes);
  if (file.Open_For_Reading(state.ConfigFileName) != 0) {
    if (platform::File_Exists(state.ConfigFileName)) openWhy = platform::Describe_Last_File_Failure();
    return false;
  }
  queue::ConfigBytes bytes{};
  const int readError = file.Read(bytes);
  state.Config = queue::Decode_Config(bytes);
  const int closeError = file.Close();
  return readError == 0 && closeError == 0;
}

void Load_Config(ManagerStateRecord& state) {
  state.ConfigFileName = platform::Existing_Name(WorkFolder, queue::ConfigFileName);
  std::string openWhy;
  if (Read_Config_File(state, openWhy)) return;
  if (state.ConfigFile.Create(state.ConfigFileName) != 0) {
    // A file the sysop sees there is better named by why it could not be read.
    const std::string why = openWhy.empty() ? platform::Describe_Last_File_Failure() : openWhy;
    ui::Error_Box("Error reading config file");
    ui::End_Program(ExitStartFailed, "Error reading config file: " + why);
  }
  // Started in the wrong folder, the sysop sees it here, before configuring it.
  ui::Message_Box("New config file created, configure first",
                  "!Folder " + platform::Cp437_Shown(platform::Absolute_Path(".")));
}

// Every step is fatal, as when the file is made anew; the record is written over the old one
// before the file is cut to one record, so a failed write leaves no empty file.
void Write_Config_In_Place(const std::string& target, const queue::ConfigRecord& config) {
  platform::RecordFile file(queue::ConfigRecord::Bytes);
  platform::Fatal_If(file.Open(target));
  platform::Fatal_If(queue::Write_Config(file, config));
  platform::Fatal_If(file.Truncate(1));
  platform::Fatal_If(file.Flush());
  platform::Fatal_If(file.Close());
}

}  // namespace

ManagerStateRecord& Manager() {
  static ManagerStateRecord state;
  return state;
}

void Start_Manager() {
  ManagerStateRecord& state = Manager();
  Show_Desktop();
  // A terminal too small for the page is waited out, or left with Ctrl-C, before any file
  // is made: a start that ends there leaves the folder as it was.
  console::Show_Screen();
  Open_Queue_File(state);
  Load_Config(state);
  Fill_Menu_Tree();
  ui::Place_Bar_Titles();
}

void Reopen_Queue_File_If_Replaced() {
  ManagerStateRecord& state = Manager();
  // A file that is not open is left to the next step's own report.
  if (!state.QueueFile.Is_Open() || state.QueueFile.Is_Named_By(state.QueueFileName)) return;
  // Nothing of ours is left to lose in the replaced file, so its close may fail.
  state.QueueFile.Close();
  Open_Queue_File(state);
}

bool Lock_Queue(queue::QueueLock& lock, queue::LockKind kind) {
  using namespace std::chrono_literals;
  switch (lock.Acquire(WorkFolder, kind, queue::Lock_Wait(5s))) {
    case queue::LockOutcome::Held: return true;
    case queue::LockOutcome::Busy: ui::Error_Box("Queue in use by another program, try again"); return false;
    case queue::LockOutcome::Failed: break;
  }
  ui::Error_Box("Can't lock the queue: " + lock.Reason());
  return false;
}

bool Write_Config_File() {
  ManagerStateRecord& state = Manager();
  if (state.ConfigFile.Is_Open()) platform::Fatal_If(state.ConfigFile.Close());

  // Through a symbolic link the file it leads to is written; the link stays. Another user's
  // link is not followed, nor one to where the folder's rights do not reach: the sysop
  // stays here with nothing lost.
  const platform::FolderRights rights(platform::Folder_Part(state.ConfigFileName));
  std::string target;
  if (const int error = platform::Replacement_Target(state.ConfigFileName, target)) {
    platform::Note_Shared_File_Failure(platform::FileStep::Create, state.ConfigFileName, error);
    const platform::FileFailure& failure = platform::Last_File_Failure();
    const std::string reason = platform::File_Failure_Reason(failure);
    ui::Error_Box(failure.LinkOwner >= 0 ? reason : "GIVRO.CFG not saved: " + reason);
    return false;
  }
  if (platform::File_Exists(target) && !platform::May_Write_File(target)) {
    ui::Error_Box("GIVRO.CFG is read-only: configuration not saved");
    return false;
  }

  const std::string folder = platform::Folder_Part(target);
  platform::RecordFile file(queue::ConfigRecord::Bytes);
  auto check = [&](int error) {
    if (error == 0) return;
    // The report names the step that failed, not the clean-up after it.
    const platform::FileFailure failure = platform::Last_File_Failure();
    if (file.Is_Open()) file.Close();
    if (!file.Path().empty()) platform::Delete_File(file.Path());
    platform::Note_File_Failure(failure.Step, failure.Path, failure.Errno, failure.DosError);
    platform::Fatal_IO_Stop(error);
  };

  // A name planted in the folder is passed over, never written through.
  const int created = file.Create_Unique(folder, Config_Temp_File_Stem(), ".TMP");
  const int why = platform::Last_File_Failure().Errno;
  if (created != 0 && (why == EACCES || why == EPERM) && platform::File_Exists(target)) {
    // No right to add a file to the folder, but the file itself may be written: the record
    // goes straight into it, as the config file was always written.
    Write_Config_In_Place(target, state.Config);
    return true;
  }
  check(created);
  file.Copy_Owner_And_Mode_From(target);
  check(queue::Write_Config(file, state.Config));
  check(file.Flush());
  check(file.Close());
  check(platform::Rename_File(file.Path(), target));
  // The new file is in place; a folder that cannot be synced still ends the program.
  platform::Fatal_If(platform::Sync_Folder(folder));
  return true;
}

std::string Config_Temp_File_Stem() { return "GIVROCFG." + std::to_string(static_cast<long>(getpid())); }

std::string Config_Temp_File_Name() { return Config_Temp_File_Stem() + ".TMP"; }

void Reset_Manager() {
  ManagerStateRecord& state = Manager();
  if (state.QueueFile.Is_Open()) state.QueueFile.Close();
  if (state.ConfigFile.Is_Open()) state.ConfigFile.Close();
  state.QueueFileName.clear();
  state.ConfigFileName.clear();
  state.Config = {};
}

}  // namespace manager
