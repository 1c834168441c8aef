#include "door/download.h"

#include "door/door_state.h"
#include "door/fatal_sites.h"
#include "door/file_grid.h"
#include "doorkit/doorkit.h"
#include "platform/fatal_stop.h"
#include "platform/text_file.h"
#include "queue/queue_rewrite.h"

namespace door {

std::string DszArguments(std::string_view port, std::string_view fileListPath) {
  std::string words = " PORT ";
  words += port;
  words += " sz @";
  words += fileListPath;
  return words;
}

std::vector<std::string> DszCommandWords(const std::string& dszPath, std::string_view port,
                                         std::string_view fileListPath) {
  std::vector<std::string> words{dszPath};
  for (std::string& word : doorkit::CommandWords(" PORT " + std::string(port) + " sz")) words.push_back(std::move(word));
  words.push_back("@" + std::string(fileListPath));
  return words;
}

bool WriteFileList(const OfferTable& table, const std::string& path, int& count) {
  count = 0;
  platform::TextFileWriter list;
  if (list.Create(path) != 0) return false;
  for (const OfferSlot& slot : table) {
    if (slot.FileName.empty() || slot.Tagged == 0) continue;
    if (list.Write_Line(slot.FileName) != 0) {
      list.Close();
      platform::Delete_File(path);
      return false;
    }
    ++count;
  }
  platform::Fatal_If(list.Close(), SiteFileListClose);
  return true;
}

void CleanUpQueue(platform::RecordFile& queueFile, const OfferTable& table, const std::string& fileListPath) {
  for (const OfferSlot& slot : table) {
    if (slot.FileName.empty()) continue;
    queue::QueueEntry entry;
    if (queueFile.Seek(slot.RecordNo) != 0 || queue::Read_Entry(queueFile, entry) != 0) {
      doorkit::Log("GV: Error reading data file");
      continue;
    }
    if (entry.DeleteAfterSent && platform::Delete_File(slot.FileName) != 0)
      doorkit::Log("GV: Error deleting file: " + ShortName(slot.FileName));
  }
  if (platform::Delete_File(fileListPath) != 0) doorkit::Log("GV: Error deleting DSZ file list");

  queue::RewriteRules rules;
  rules.Keep = [&table](std::uint64_t recordNo, const queue::QueueEntry&) { return !IsOffered(table, recordNo); };
  rules.On_Read_Failure = [](std::uint64_t, int) {
    doorkit::Log("GV: Error deleting record");
    return queue::ReadFailure::Skip;
  };
  const queue::RewriteResult result = queue::Rewrite_Queue(queueFile, rules);
  platform::Fatal_If(result.Error, RewriteSite(result.Step));
}

void StartDownload() {
  DoorState& door = Door();
  const std::string fileListPath = doorkit::DoorDirectory() + queue::FileListName;

  int count = 0;
  if (!WriteFileList(*door.Offers, fileListPath, count)) {
    doorkit::GoTo(1, 23);
    doorkit::Write("`c:`a12:CANNOT WRITE FILELIST, NO DOWNLOAD POSSIBLE!");
    doorkit::Log("GV: Cannot write file list for DSZ, no download!");
    return;
  }

  const int screen = doorkit::SaveScreenArea(1, 1, 80, 25);
  doorkit::GoTo(1, 23);
  SetColors(7, 0);
  doorkit::ClearToEndOfLine();
  doorkit::Write("`c:`a7:YOU ARE LEECHING `a15:" + std::to_string(count) + "`a7: FILES! (2 sec wait)");
  doorkit::Wait(2000);
  doorkit::GoTo(1, 11);

  const std::string dszPath = door.Config.DszPath.Str();
  const std::string arguments = DszArguments(doorkit::PortArgument(), fileListPath);
  doorkit::Log("GV: Executing: " + ShortName(dszPath) + arguments);
  doorkit::RunProgram(DszCommandWords(dszPath, doorkit::PortArgument(), fileListPath));

  doorkit::RestoreScreenArea(screen);
  CleanUpQueue(door.QueueFile, *door.Offers, fileListPath);
}

}  // namespace door
