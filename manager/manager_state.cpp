#include "manager/manager_state.h"

#include <cstring>

#include "manager/desktop.h"
#include "manager/main_menu.h"
#include "platform/fatal_stop.h"
#include "platform/file_names.h"
#include "queue/queue_rewrite.h"
#include "ui/boxes.h"
#include "ui/framework.h"
#include "ui/menu_bar.h"

namespace manager {
namespace {

// The Manager works in the folder it is started in; names are looked up there.
constexpr const char* WorkFolder = "";

void Open_Queue_File(ManagerStateRecord& state) {
  state.QueueFileName = platform::Existing_Name(WorkFolder, queue::QueueFileName);
  if (state.QueueFile.Open(state.QueueFileName) == 0) return;
  // Only a missing queue file is created: creating empties the file, and a queue that is
  // there but could not be opened just now must not lose its entries.
  if (!platform::File_Exists(state.QueueFileName) && state.QueueFile.Create(state.QueueFileName) == 0) return;
  ui::Error_Box("Can't create datafile");
  ui::End_Program(0, "Can't create datafile GIVRO.DAT in the current folder");
}

// True when the whole record was read. A shorter file still leaves its bytes at the start
// of the record.
bool Read_Config_File(ManagerStateRecord& state) {
  platform::RecordFile file(queue::ConfigRecord::Bytes);
  if (file.Open_For_Reading(state.ConfigFileName) != 0) return false;
  queue::ConfigBytes bytes{};
  const int readError = file.Read(bytes);
  state.Config = queue::Decode_Config(bytes);
  const int closeError = file.Close();
  return readError == 0 && closeError == 0;
}

void Load_Config(ManagerStateRecord& state) {
  state.ConfigFileName = platform::Existing_Name(WorkFolder, queue::ConfigFileName);
  if (Read_Config_File(state)) return;
  if (state.ConfigFile.Create(state.ConfigFileName) != 0) {
    ui::Error_Box("Error reading config file");
    ui::End_Program(0, "Error reading config file GIVRO.CFG in the current folder");
  }
  ui::Message_Box("New config file created, configure first");
}

}  // namespace

ManagerStateRecord& Manager() {
  static ManagerStateRecord state;
  return state;
}

void Start_Manager() {
  ManagerStateRecord& state = Manager();
  Show_Desktop();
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
  ui::Error_Box("Can't lock the queue: " + std::string(std::strerror(lock.Error())));
  return false;
}

void Write_Config_File() {
  ManagerStateRecord& state = Manager();
  if (state.ConfigFile.Is_Open()) platform::Fatal_If(state.ConfigFile.Close());

  const std::string& target = state.ConfigFileName;
  const std::string folder = platform::Folder_Part(target);
  const std::string temp = folder + ConfigTempFileName;
  platform::RecordFile file(queue::ConfigRecord::Bytes);
  auto check = [&](int error) {
    if (error == 0) return;
    if (file.Is_Open()) file.Close();
    platform::Delete_File(temp);
    platform::Fatal_IO_Stop(error);
  };

  check(file.Create(temp));
  platform::Copy_File_Mode(target, temp);
  check(queue::Write_Config(file, state.Config));
  check(file.Flush());
  check(file.Close());
  check(platform::Rename_File(temp, target));
  // The new file is in place; a folder that cannot be synced still ends the program.
  platform::Fatal_If(platform::Sync_Folder(folder));
}

void Reset_Manager() {
  ManagerStateRecord& state = Manager();
  if (state.QueueFile.Is_Open()) state.QueueFile.Close();
  if (state.ConfigFile.Is_Open()) state.ConfigFile.Close();
  state.QueueFileName.clear();
  state.ConfigFileName.clear();
  state.Config = {};
}

}  // namespace manager
