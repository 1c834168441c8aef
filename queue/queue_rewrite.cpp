#include "queue/queue_rewrite.h"

#include <unistd.h>

#include <algorithm>
#include <map>

#include "platform/dos_error.h"
#include "platform/file_names.h"
#include "platform/own_file.h"
#include "platform/record_blocks.h"
#include "platform/shared_folder.h"

namespace queue {

int Read_Entry(platform::RecordFile& file, QueueEntry& entry) {
  QueueBytes bytes;
  if (const int error = file.Read(bytes)) return error;
  entry = Decode_Queue_Entry(bytes);
  return platform::DosOk;
}

int Write_Entry(platform::RecordFile& file, const QueueEntry& entry) {
  return file.Write(Encode_Queue_Entry(entry));
}

int Read_Config(platform::RecordFile& file, ConfigRecord& config) {
  ConfigBytes bytes;
  if (const int error = file.Read(bytes)) return error;
  config = Decode_Config(bytes);
  return platform::DosOk;
}

int Write_Config(platform::RecordFile& file, const ConfigRecord& config) {
  return file.Write(Encode_Config(config));
}

const char* Rewrite_Step_Name(RewriteStep step) {
  switch (step) {
    case RewriteStep::None: return "none";
    case RewriteStep::CreateTemp: return "create temporary file";
    case RewriteStep::SizeQueue: return "size of queue file";
    case RewriteStep::SeekQueue: return "seek in queue file";
    case RewriteStep::ReadQueue: return "read queue file";
    case RewriteStep::WriteTemp: return "write temporary file";
    case RewriteStep::FlushTemp: return "flush temporary file";
    case RewriteStep::CloseTemp: return "close temporary file";
    case RewriteStep::Rename: return "rename temporary file";
    case RewriteStep::SyncFolder: return "sync folder";
    case RewriteStep::CloseQueue: return "close queue file";
    case RewriteStep::ReopenQueue: return "reopen queue file";
  }
  return "?";
}

std::string Temp_Queue_File_Stem() { return std::string(TempQueueFilePrefix) + "-" + std::to_string(getpid()); }

std::string Temp_Queue_File_Name() { return Temp_Queue_File_Stem() + TempQueueFileSuffix; }

RewriteResult Rewrite_Queue(platform::RecordFile& queueFile, const RewriteRules& rules) {
  RewriteResult result;
  auto failed = [&](RewriteStep step, int error) {
    result.Error = error;
    result.Step = step;
    return result;
  };
  // The door folder's rights, also for a file its trusted link leads to elsewhere.
  const platform::FolderRights rights(platform::Folder_Part(queueFile.Path()));
  // Through a symbolic link the new file goes beside the real one, which it replaces.
  std::string queuePath;
  if (const int error = platform::Replacement_Target(queueFile.Path(), queuePath))
    return failed(RewriteStep::CreateTemp,
                  platform::Note_Shared_File_Failure(platform::FileStep::Create, queueFile.Path(), error));
  const std::string folder = platform::Folder_Part(queuePath);
  platform::Remove_Leftovers(folder, TempQueueFilePrefix, TempQueueFileSuffix, 0);

  platform::RecordFile temp(QueueEntry::Bytes);
  // Until the rename the queue file is untouched; a half-written copy is not left behind.
  auto discard = [&](RewriteStep step, int error) {
    if (temp.Is_Open()) temp.Close();
    platform::Delete_File(temp.Path());
    return failed(step, error);
  };

  // A name planted beside the queue is passed over, never written through.
  if (const int error = temp.Create_Unique(folder, Temp_Queue_File_Stem(), TempQueueFileSuffix))
    return failed(RewriteStep::CreateTemp, error);
  const std::string tempPath = temp.Path();
  temp.Copy_Owner_And_Mode_From(queuePath);

  std::uint64_t records = 0;
  if (const int error = queueFile.Size(records)) return discard(RewriteStep::SizeQueue, error);

  // Blocks of records each way: a long queue costs a few hundred system calls, not two per record.
  platform::RecordReader in(queueFile);
  platform::RecordWriter out(temp);
  QueueBytes raw;
  for (std::uint64_t n = 0; n < records; ++n) {
    if (const int error = in.Seek(n)) return discard(RewriteStep::SeekQueue, error);
    if (const int error = in.Read(raw)) {
      if (rules.On_Read_Failure && rules.On_Read_Failure(n, error) == ReadFailure::Skip) {
        ++result.Skipped;
        continue;
      }
      return discard(RewriteStep::ReadQueue, error);
    }
    if (!rules.Keep(n, raw)) {
      ++result.Dropped;
      continue;
    }
    if (const int error = out.Write(raw)) return discard(RewriteStep::WriteTemp, error);
    ++result.Kept;
  }
  if (const int error = out.Write_Out()) return discard(RewriteStep::WriteTemp, error);

  if (const int error = temp.Flush()) return discard(RewriteStep::FlushTemp, error);
  if (const int error = temp.Close()) return discard(RewriteStep::CloseTemp, error);
  if (const int error = platform::Rename_File(tempPath, queuePath)) return discard(RewriteStep::Rename, error);

  // The new queue file is in place; what follows only makes it durable and open again, and
  // the first failure among these steps is the one reported.
  if (const int error = platform::Sync_Folder(folder)) failed(RewriteStep::SyncFolder, error);
  if (const int error = queueFile.Close(); error != 0 && result.Error == 0) failed(RewriteStep::CloseQueue, error);
  if (const int error = queueFile.Open(queueFile.Path()); error != 0 && result.Error == 0)
    failed(RewriteStep::ReopenQueue, error);
  return result;
}

RewriteResult Remove_Records(platform::RecordFile& queueFile, const Removal& removal, std::vector<bool>& removed) {
  const std::span<const RecordRef> leaving = removal.Leaving;
  removed.assign(leaving.size(), false);
  if (leaving.empty()) return {};

  // First the records still where the list saw them, then the rest by their bytes, oldest
  // first: identical records are interchangeable, so either way each leaving one takes
  // exactly one record of the file.
  std::map<std::uint64_t, std::size_t> atPosition;
  std::map<QueueBytes, std::vector<std::size_t>> byBytes;
  std::uint64_t records = 0;
  const bool sized = queueFile.Size(records) == 0;
  for (std::size_t i = 0; i < leaving.size(); ++i) {
    const RecordRef& ref = leaving[i];
    QueueBytes raw;
    if (sized && ref.RecordNo < records && !atPosition.contains(ref.RecordNo) && queueFile.Seek(ref.RecordNo) == 0 &&
        queueFile.Read(raw) == 0 && raw == ref.Bytes) {
      atPosition.emplace(ref.RecordNo, i);
      continue;
    }
    byBytes[ref.Bytes].push_back(i);
  }
  // The vectors are used from the front; reverse them to pop the oldest from the back.
  for (auto& [bytes, waiting] : byBytes) std::reverse(waiting.begin(), waiting.end());

  RewriteRules rules;
  rules.On_Read_Failure = removal.On_Read_Failure;
  rules.Keep = [&](std::uint64_t recordNo, const QueueBytes& raw) {
    if (const auto at = atPosition.find(recordNo); at != atPosition.end()) {
      removed[at->second] = true;
      return false;
    }
    if (const auto same = byBytes.find(raw); same != byBytes.end() && !same->second.empty()) {
      removed[same->second.back()] = true;
      same->second.pop_back();
      return false;
    }
    if (removal.On_Kept) removal.On_Kept(raw);
    return true;
  };
  return Rewrite_Queue(queueFile, rules);
}

}  // namespace queue
