#include "door/download.h"

#include <unordered_set>

#include "door/door_state.h"
#include "door/fatal_sites.h"
#include "door/file_grid.h"
#include "door/file_info.h"
#include "doorkit/doorkit.h"
#include "platform/child_process.h"
#include "platform/dos_error.h"
#include "platform/environment.h"
#include "platform/fatal_stop.h"
#include "platform/file_names.h"
#include "platform/own_file.h"
#include "platform/same_path.h"
#include "platform/text_file.h"
#include "queue/queue_lock.h"
#include "queue/queue_rewrite.h"
#include "queue/transfer_log.h"

namespace door {
namespace {

using namespace std::chrono_literals;

// The shell's codes for a program it cannot run or find; dsz ends with them when the sz
// that DSZ_SZ names is not there to send.
constexpr int ExitCannotRun = 126;
constexpr int ExitNotFound = 127;

std::string CountOf(int count, const char* what) {
  return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

// Why the driver cannot be started, for the log; "" when it can. Run as RunProgram runs it.
std::string WhyDriverCannotStart(const std::string& dszPath) {
  if (dszPath.empty()) return "DszPath in " + doorkit::DoorDirectory() + queue::ConfigFileName + " is empty";
  const std::string why = platform::Why_Not_Runnable(dszPath, true);
  return why.empty() ? why : dszPath + ": " + why;
}

// One line the caller can act on, in place of the promise of files.
void TellCallerDownloadsUnavailable() {
  doorkit::GoTo(1, 23);
  SetColors(7, 0);
  doorkit::ClearToEndOfLine();
  doorkit::Write("`c:`a12:Downloads are not available now, please tell the sysop.");
  doorkit::Wait(2000);
}

// The outcome logged, the caller told when nothing could be sent, the queue cleaned up.
void FinishDownload(DoorState& door, const Delivery& delivery) {
  doorkit::Log(OutcomeLine(*door.Offers, delivery));
  // A file the door's user may not read would stay queued for ever with no word of why.
  if (delivery.Started)
    for (const OfferSlot& slot : *door.Offers) {
      if (slot.FileName.empty() || LeavesQueue(slot, delivery)) continue;
      if (const std::string why = WhyNotReadable(slot.FileName); !why.empty())
        doorkit::Log("GV: Not sent, cannot read " + slot.FileName + ": " + why);
    }
  if (NeverSent(delivery)) TellCallerDownloadsUnavailable();
  CleanUpQueue(door.QueueFile, *door.Offers, delivery);
}

Delivery RunDriver(const std::string& dszPath, const std::string& fileListPath) {
  Delivery delivery;
  delivery.Driver = doorkit::RunProgram(DszCommandWords(dszPath, doorkit::PortArgument(), fileListPath));
  delivery.Started = delivery.Driver.Error == 0;
  if (!delivery.Started) delivery.NotStartedReason = dszPath + ": " + platform::Dos_Error_Text(delivery.Driver.Error);
  return delivery;
}

}  // namespace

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

int WriteFileList(const OfferTable& table, const std::string& path, int& count) {
  count = 0;
  platform::TextFileWriter list;
  if (const int error = list.Create(path)) return error;
  for (const OfferSlot& slot : table) {
    if (slot.FileName.empty() || slot.Tagged == 0) continue;
    if (const int error = list.Write_Line(slot.FileName)) {
      list.Close();
      platform::Delete_File(path);
      return error;
    }
    ++count;
  }
  platform::Fatal_If(list.Close(), SiteFileListClose);
  return platform::DosOk;
}

bool NeverSent(const Delivery& delivery) {
  if (!delivery.Started) return true;
  const int code = delivery.Driver.ExitCode;
  return !delivery.Logged && !delivery.Driver.Signaled && (code == ExitCannotRun || code == ExitNotFound);
}

bool EndedCleanly(const Delivery& delivery) {
  return delivery.Started && !delivery.Driver.Signaled && delivery.Driver.ExitCode == 0;
}

bool WasDelivered(const OfferSlot& slot, const Delivery& delivery) {
  if (delivery.Logged) return delivery.SentPaths.contains(slot.FileName);
  return EndedCleanly(delivery);
}

bool WasDeclined(const OfferSlot& slot, const Delivery& delivery) {
  return slot.Tagged == 0 || delivery.SkippedPaths.contains(slot.FileName);
}

bool LeavesQueue(const OfferSlot& slot, const Delivery& delivery) {
  return WasDeclined(slot, delivery) || WasDelivered(slot, delivery);
}

std::string OutcomeLine(const OfferTable& table, const Delivery& delivery) {
  int tagged = 0, sent = 0, skipped = 0;
  for (const OfferSlot& slot : table) {
    if (slot.FileName.empty() || slot.Tagged == 0) continue;
    ++tagged;
    if (WasDelivered(slot, delivery)) {
      ++sent;
    } else if (WasDeclined(slot, delivery)) {
      ++skipped;
    }
  }
  if (!delivery.Started)
    return "GV: Driver could not be run (" + delivery.NotStartedReason + "), " + CountOf(tagged, "file") +
           (tagged == 1 ? " stays" : " stay") + " queued";
  std::string line = "GV: Sent " + std::to_string(sent) + " of " + CountOf(tagged, "tagged file");
  if (delivery.Logged)
    return skipped == 0 ? line : line + ", " + std::to_string(skipped) + " skipped by the caller's receiver";
  line += delivery.Driver.Signaled ? ", driver ended by signal " + std::to_string(delivery.Driver.ExitCode - 128)
                                   : ", driver exit code " + std::to_string(delivery.Driver.ExitCode);
  line += ", no transfer log";
  // The driver's own complaint never reaches the log (its standard error may be the
  // caller's line), so the code's meaning is spelled out where the sysop looks.
  if (NeverSent(delivery))
    line += delivery.Driver.ExitCode == ExitNotFound
                ? ": the program it sends with was not found (for dsz: DSZ_SZ names no program; fix or unset it)"
                : ": the program it sends with could not be run (for dsz: check DSZ_SZ)";
  return line;
}

void ReadTransferLog(const std::string& path, const OfferTable& table, Delivery& delivery) {
  // Read as root too: the name lies in the door folder, where the BBS's user may have
  // swapped it for a link or a FIFO since the driver wrote it.
  std::string text;
  if (platform::Read_Text_File(path, text) != 0) return;
  const std::vector<queue::TransferLogLine> lines = queue::Parse_Transfer_Log(text);
  delivery.Logged = !lines.empty();
  std::vector<std::string> given;
  for (const OfferSlot& slot : table)
    if (!slot.FileName.empty() && slot.Tagged != 0) given.push_back(slot.FileName);
  const queue::SerialForm form = queue::Serial_Form_Of(lines);
  for (const queue::TransferLogLine& line : lines) {
    const std::optional<std::size_t> file = queue::Named_File(line.Rest, given, form);
    if (!file) continue;
    const std::string& named = given[*file];
    switch (queue::Result_Of(line, FileSize(named))) {
      case queue::FileResult::Sent:
        delivery.SentPaths.insert(named);
        break;
      case queue::FileResult::Skipped:
        delivery.SkippedPaths.insert(named);
        break;
      case queue::FileResult::NotSent:
        break;
    }
  }
}

void CleanUpQueue(platform::RecordFile& queueFile, const OfferTable& table, const Delivery& delivery) {
  const std::string folder = platform::Folder_Part(queueFile.Path());
  queue::QueueLock lock;
  // The carrier and time watches go on while another program has the queue.
  const queue::LockOutcome outcome = lock.Acquire(folder, queue::LockKind::Exclusive, queue::Lock_Wait(30s),
                                                  [](int milliseconds) { doorkit::Wait(milliseconds); });
  if (outcome != queue::LockOutcome::Held) {
    // Offering an entry again on the next call is better than losing one.
    doorkit::Log(outcome == queue::LockOutcome::Busy
                     ? "GV: Data file in use, gave up waiting; the queue stays as it is"
                     : "GV: Cannot lock data file (" + LockFailureReason(lock) + "); the queue stays as it is");
    return;
  }

  const std::string queuePath = queueFile.Path();
  if (!queueFile.Is_Named_By(queuePath)) {
    // Another program renamed a new queue over the one opened at start-up.
    queueFile.Close();
    if (queueFile.Open(queuePath) != 0) {
      doorkit::Log("GV: Error reading data file");
      return;
    }
  }

  std::vector<queue::RecordRef> leaving;
  std::vector<const OfferSlot*> leavingSlots;
  for (const OfferSlot& slot : table) {
    if (slot.FileName.empty() || !LeavesQueue(slot, delivery)) continue;
    leaving.push_back({slot.RecordNo, slot.Record});
    leavingSlots.push_back(&slot);
  }

  // Only the files this clean-up deletes need to be looked for among the entries that stay,
  // by the form in which two paths naming one file are equal (on Windows: any letter case).
  std::unordered_set<std::string> deletable;
  for (const OfferSlot* slot : leavingSlots)
    if (slot->Entry().DeleteAfterSent) deletable.insert(platform::Path_Key(slot->FileName));
  std::unordered_set<std::string> stillQueued;
  queue::Removal removal;
  removal.Leaving = leaving;
  if (!deletable.empty())
    removal.On_Kept = [&deletable, &stillQueued](const queue::QueueBytes& raw) {
      std::string key = platform::Path_Key(queue::Queued_File_Name(raw));
      if (deletable.contains(key)) stillQueued.insert(std::move(key));
    };
  removal.On_Read_Failure = [](std::uint64_t, int) {
    doorkit::Log("GV: Error deleting record");
    return queue::ReadFailure::Skip;
  };
  std::vector<bool> removed;
  const queue::RewriteResult result = queue::Remove_Records(queueFile, removal, removed);
  platform::Fatal_If(result.Error, RewriteSite(result.Step));

  // After the rewrite, so that a file is never gone while an entry still names it; the last
  // recipient's download deletes a file queued for several users. An entry that left takes
  // its file along whatever the driver did: nothing would name the file afterwards.
  std::unordered_set<std::string> deleted;
  for (std::size_t i = 0; i < leavingSlots.size(); ++i) {
    const OfferSlot& slot = *leavingSlots[i];
    const std::string key = platform::Path_Key(slot.FileName);
    if (!removed[i] || !slot.Entry().DeleteAfterSent || stillQueued.contains(key) || !deleted.insert(key).second)
      continue;
    if (platform::Delete_File(slot.FileName, slot.Offered) != 0)
      doorkit::Log("GV: Error deleting file: " + ShortName(slot.FileName));
  }

  // What crashed doors left behind; a live door holds a lock on each of its own files.
  platform::Remove_Leftovers(folder, queue::FileListPrefix, queue::FileListSuffix);
  platform::Remove_Leftovers(folder, queue::TransferLogPrefix, queue::TransferLogSuffix);
}

void StartDownload() {
  DoorState& door = Door();
  const std::string dszPath = door.Config.DszPath.Str();
  // Found before the caller is told that files are coming.
  if (std::string why = WhyDriverCannotStart(dszPath); !why.empty()) {
    Delivery none;
    none.NotStartedReason = std::move(why);
    FinishDownload(door, none);
    return;
  }
  const std::string& folder = doorkit::DoorDirectory();
  const int node = doorkit::Caller().Node;
  // A name someone planted is passed over for another, so the claimed file's own name is used.
  const std::string listName = folder + platform::Own_File_Name(queue::FileListPrefix, node, queue::FileListSuffix);
  int error = door.FileList.Claim(listName);
  const std::string fileListPath = error == 0 ? door.FileList.Path() : listName;

  int count = 0;
  if (error == 0) error = WriteFileList(*door.Offers, fileListPath, count);
  if (error != 0) {
    door.FileList.Remove();
    doorkit::GoTo(1, 23);
    doorkit::Write("`c:`a12:CANNOT WRITE FILELIST, NO DOWNLOAD POSSIBLE!");
    doorkit::Log("GV: Cannot write file list for DSZ, no download! (" + fileListPath + ": " +
                 platform::Dos_Error_Text(error) + ")");
    return;
  }
  // The driver reports each file there; a DSZLOG the door itself was given names some other
  // program's log, which must not be read as this transfer's.
  std::string logPath;
  if (door.TransferLog.Claim(folder + platform::Own_File_Name(queue::TransferLogPrefix, node,
                                                               queue::TransferLogSuffix)) == 0) {
    logPath = door.TransferLog.Path();
    platform::Set_Environment(queue::TransferLogVariable, logPath);
  } else {
    platform::Unset_Environment(queue::TransferLogVariable);
  }

  const int screen = doorkit::SaveScreenArea(1, 1, 80, 25);
  doorkit::GoTo(1, 23);
  SetColors(7, 0);
  doorkit::ClearToEndOfLine();
  doorkit::Write("`c:`a7:YOU ARE LEECHING `a15:" + std::to_string(count) + "`a7: FILES! (2 sec wait)");
  doorkit::Wait(2000);
  doorkit::GoTo(1, 11);

  doorkit::Log("GV: Executing: " + ShortName(dszPath) + DszArguments(doorkit::PortArgument(), fileListPath));
  Delivery delivery = RunDriver(dszPath, fileListPath);
  if (door.FileList.Remove() != 0) doorkit::Log("GV: Error deleting DSZ file list");
  if (door.TransferLog.Claimed()) ReadTransferLog(logPath, *door.Offers, delivery);
  door.TransferLog.Remove();
  platform::Unset_Environment(queue::TransferLogVariable);

  doorkit::RestoreScreenArea(screen);
  FinishDownload(door, delivery);
}

}  // namespace door
