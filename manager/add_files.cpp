#include "manager/add_files.h"

#include <cstdint>
#include <string>

#include "manager/fatal_sites.h"
#include "manager/manager_state.h"
#include "platform/fatal_stop.h"
#include "queue/queue_rewrite.h"
#include "queue/records.h"
#include "ui/boxes.h"
#include "ui/file_picker.h"
#include "ui/form_engine.h"
#include "ui/pick_list.h"
#include "ui/save_stack.h"
#include "ui/screen.h"

namespace manager {
namespace {

// The user-name window, and its one field just inside the frame.
constexpr int NameLeft = 22, NameTop = 11, NameRight = 59, NameBottom = 13;
constexpr std::uint8_t NameFieldX = 23, NameFieldY = 12;
constexpr std::uint8_t FrameFg = 11, FrameBg = 0;
constexpr std::uint8_t FillFg = 7, FillBg = 0;
constexpr std::uint8_t TitleFg = 15, TitleBg = 0;
constexpr std::uint8_t NameField = 1;
constexpr std::uint8_t EnterKey = 13;

void Set_Picker_Settings() {
  ui::FilePickerOptionsRecord& options = ui::FilePickerOptions;
  options.SpaceToggle = false;
  options.ZoomKey = false;
  options.DirFg = 15;
  options.FrameFg = 11;
  options.FrameBg = 0;
  options.BarFg = 1;
  options.BarBg = 7;
  options.StartLong = false;
  options.ListFg = 7;
  options.FrameStyle = 2;
}

// The picker's status as the sysop hears of it; true when a file was picked.
bool Picked(std::uint16_t status) {
  switch (status) {
    case ui::PickChosen: return true;
    case ui::PickCancelled: ui::Message_Box("Aborted by user"); return false;
    case ui::PickNoMemory: ui::Error_Box("Not enough memory"); return false;
    case ui::PickNoCurrentDir: ui::Error_Box("Unexpected error"); return false;
    default: return false;
  }
}

// A one-field form that ends only with Enter; the picture upper-cases a-z as they are typed.
std::string Ask_User_Name() {
  std::string name;
  ui::Push_Screen();
  ui::Open_Window(NameLeft, NameTop, NameRight, NameBottom, FrameFg, FrameBg, FillFg, FillBg, "!To which user",
                  TitleFg, TitleBg);
  ui::Create_Fields(1);
  ui::Add_Field(NameField, NameField, NameField, NameField, NameField, NameFieldX, NameFieldY);
  ui::Bind_String_Field(NameField, name, std::string(queue::UserNameString::Max, '!'));
  ui::Set_Form_Colors(15, 0, 3, 0, 14, 0);
  ui::FormTable& form = ui::Current_Form();
  form.FormEscAllowed = false;
  form.PromptRow = ui::HintRow;
  form.MessageFore = ui::HintFg;
  ui::Set_Accept_Key(EnterKey);
  ui::Show_All_Fields();
  ui::Run_Form(NameField);
  ui::Dispose_fields();
  ui::Hide_Cursor();
  ui::Pop_Screen();
  return name;
}

bool Ask(const char* prompt) { return ui::Ask_Yes_No(prompt, "", FrameFg, FrameBg, FillFg, FillBg); }

void Append_Entry(const queue::QueueEntry& entry) {
  queue::QueueLock lock;
  if (!Lock_Queue(lock, queue::LockKind::Exclusive)) return;
  Reopen_Queue_File_If_Replaced();
  platform::RecordFile& queueFile = Manager().QueueFile;
  // Whole records only: a torn record at the end is written over.
  std::uint64_t records = 0;
  platform::Fatal_If(queueFile.Size(records), SiteAppendSize);
  platform::Fatal_If(queueFile.Seek(records), SiteAppendSeek);
  if (const int error = queue::Write_Entry(queueFile, entry)) {
    // A full disk may take part of the record; the door must never read half an entry.
    queueFile.Truncate(records);
    platform::Fatal_IO_Stop(error, SiteAppendWrite);
  }
}

}  // namespace

void Add_Files() {
  // Every byte zero, the ones behind both strings included.
  queue::QueueEntry entry{};

  Set_Picker_Settings();
  std::uint16_t status = ui::PickCancelled;
  const std::string path = ui::Pick_File("*.*", status);
  ui::Pick_List_Defaults();
  if (!Picked(status)) return;

  const std::string name = Ask_User_Name();
  entry.UserName.Assign(name);
  // The picker refuses a path longer than the field holds, so nothing is cut here.
  entry.FileName.Assign(path);
  entry.DeleteAfterSent = Ask(" Delete file after sent - [Y/N] ");
  entry.CanUntag = Ask(" Can file be untagged - [Y/N] ");
  Append_Entry(entry);
}

}  // namespace manager
