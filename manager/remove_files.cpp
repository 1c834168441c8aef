#include "manager/remove_files.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "console/string_utilities.h"

#include "manager/manager_state.h"
#include "platform/cp437.h"
#include "platform/fatal_stop.h"
#include "platform/file_names.h"
#include "queue/queue_lock.h"
#include "queue/queue_rewrite.h"
#include "ui/boxes.h"
#include "ui/pick_list.h"
#include "ui/screen.h"

namespace manager {
namespace {

// Long names widen the name column up to this, so the user's name keeps room of its own.
constexpr std::size_t WidestNameColumn = 24;

// The entries listed, for the note under the list naming the one under the bar.
const std::vector<queue::RecordRef>* Listed = nullptr;

std::string_view Name_Part(std::string_view path) {
  const std::size_t slash = path.find_last_of(platform::Path_Separators());
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string Full_Name_Of(std::uint8_t item) {
  if (Listed == nullptr || item == 0 || item > Listed->size()) return {};
  const queue::QueueEntry entry = queue::Decode_Queue_Entry((*Listed)[item - 1].Bytes);
  return platform::Cp437_Shown(entry.FileName.View());
}
// The message box adds " - Press any key" and its frame; it must stay within 80 columns.
constexpr std::size_t MaxBoxText = 62;

void Set_Remove_List_Settings() {
  ui::PickListSettingsRecord& pick = ui::PickListSettings;
  pick.PickItemFg = 7;
  pick.PickItemBg = 0;
  pick.PickFrameStyle = 2;
  pick.PickFrameFg = 11;
  pick.PickFrameBg = 0;
  pick.PickWidth = RemoveLineWidth;
  pick.PickEscAllowed = false;
  pick.PickBarFg = 1;
  pick.PickBarBg = 7;
  pick.PickLeftMark = ' ';
  pick.PickRightMark = ' ';
  pick.PickTagMark = 251;
  pick.PickTagging = true;
  pick.PickExitKeys.reset();
  pick.PickExitKeys.set(13);
  pick.PickTagKeys.reset();
  pick.PickTagKeys.set(' ');
  pick.PickTagKeys.set('T');
  pick.PickTagKeys.set('t');
}

// The list holds at most 255 lines; the sysop learns of the rest and where to remove them.
void Tell_Of_Unlisted(std::uint64_t records) {
  std::string text = "First " + std::to_string(ui::PickMaxItems) + " of " + std::to_string(records) +
                     " listed; givromgr remove removes the rest";
  // A box wider than the screen cannot be drawn; no queue is that long in practice.
  if (text.size() > MaxBoxText)
    text = "First " + std::to_string(ui::PickMaxItems) + " listed; givromgr remove removes the rest";
  ui::Message_Box(text);
}

}  // namespace

std::size_t Remove_Name_Width(const std::vector<queue::QueueEntry>& entries) {
  std::size_t width = RemoveNameWidth;
  for (const queue::QueueEntry& entry : entries)
    width = std::max(width, platform::Cp437_Shown(Name_Part(entry.FileName.View())).size());
  return std::min(width, WidestNameColumn);
}

std::string Remove_List_Line(const queue::QueueEntry& entry, std::size_t nameWidth) {
  std::string line = console::Fit_File_Name(Name_Part(entry.FileName.View()), nameWidth);
  line += "  -  ";
  line += entry.UserName.View();
  if (line.size() > RemoveLineWidth) line.resize(RemoveLineWidth);
  return line;
}

void Remove_Files() {
  std::vector<queue::RecordRef> listed;
  std::uint64_t records = 0;
  {
    queue::QueueLock lock;
    if (!Lock_Queue(lock, queue::LockKind::Shared)) return;
    // The door may have renamed a new queue file over the one opened at start-up.
    Reopen_Queue_File_If_Replaced();
    platform::RecordFile& queueFile = Manager().QueueFile;
    platform::Fatal_If(queueFile.Size(records));
    if (records == 0) {
      ui::Message_Box("No files in data file");
      return;
    }
    // Records past the 255th of a longer file are not listed and stay in the file as they are.
    const std::uint64_t count = records < ui::PickMaxItems ? records : ui::PickMaxItems;
    listed.resize(count);
    platform::Fatal_If(queueFile.Seek(0));
    for (std::uint64_t n = 0; n < count; ++n) {
      listed[n].RecordNo = n;
      platform::Fatal_If(queueFile.Read(listed[n].Bytes));
    }
  }

  std::vector<queue::QueueEntry> entries;
  entries.reserve(listed.size());
  for (const queue::RecordRef& ref : listed) entries.push_back(queue::Decode_Queue_Entry(ref.Bytes));
  const std::size_t nameWidth = Remove_Name_Width(entries);
  std::vector<std::string> lines;
  lines.reserve(entries.size());
  for (const queue::QueueEntry& entry : entries) lines.push_back(Remove_List_Line(entry, nameWidth));
  if (records > listed.size()) Tell_Of_Unlisted(records);
  ui::Show_Hint("[SPACE/T] - Tag files  [ENTER] - Accept");
  Set_Remove_List_Settings();
  Listed = &listed;
  ui::PickListSettings.PickBarNote = Full_Name_Of;
  ui::Pick_List(lines);
  ui::PickListSettings.PickBarNote = nullptr;
  Listed = nullptr;

  std::vector<queue::RecordRef> leaving;
  for (std::size_t n = 0; n < listed.size(); ++n)
    if (ui::PickTags[n + 1]) leaving.push_back(listed[n]);
  if (leaving.empty()) return;

  // Matched by content against the file as it is now: doors and other Managers may have
  // delivered, removed or appended entries while the list was open.
  queue::QueueLock lock;
  if (!Lock_Queue(lock, queue::LockKind::Exclusive)) return;
  Reopen_Queue_File_If_Replaced();
  queue::Removal removal;
  removal.Leaving = leaving;
  std::vector<bool> removed;
  const queue::RewriteResult result = queue::Remove_Records(Manager().QueueFile, removal, removed);
  platform::Fatal_If(result.Error);
}

}  // namespace manager
