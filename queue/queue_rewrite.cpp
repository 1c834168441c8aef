#include "queue/queue_rewrite.h"

#include "platform/dos_error.h"
#include "platform/file_names.h"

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

RewriteResult Rewrite_Queue(platform::RecordFile& queueFile, const RewriteRules& rules) {
  RewriteResult result;
  const std::string queuePath = queueFile.Path();
  const std::string folder = platform::Folder_Part(queuePath);
  const std::string tempPath = folder + TempQueueFileName;

  platform::RecordFile temp(QueueEntry::Bytes);
  auto failed = [&](RewriteStep step, int error) {
    result.Error = error;
    result.Step = step;
    return result;
  };
  // Until the rename the queue file is untouched; a half-written copy is not left behind.
  auto discard = [&](RewriteStep step, int error) {
    if (temp.Is_Open()) temp.Close();
    platform::Delete_File(tempPath);
    return failed(step, error);
  };

  if (const int error = temp.Create(tempPath)) return failed(RewriteStep::CreateTemp, error);
  platform::Copy_File_Mode(queuePath, tempPath);

  std::uint64_t records = 0;
  if (const int error = queueFile.Size(records)) return discard(RewriteStep::SizeQueue, error);

  QueueBytes raw;
  for (std::uint64_t n = 0; n < records; ++n) {
    if (const int error = queueFile.Seek(n)) return discard(RewriteStep::SeekQueue, error);
    if (const int error = queueFile.Read(raw)) {
      if (rules.On_Read_Failure && rules.On_Read_Failure(n, error) == ReadFailure::Skip) {
        ++result.Skipped;
        continue;
      }
      return discard(RewriteStep::ReadQueue, error);
    }
    if (!rules.Keep(n, Decode_Queue_Entry(raw))) {
      ++result.Dropped;
      continue;
    }
    if (const int error = temp.Write(raw)) return discard(RewriteStep::WriteTemp, error);
    ++result.Kept;
  }

  if (const int error = temp.Flush()) return discard(RewriteStep::FlushTemp, error);
  if (const int error = temp.Close()) return discard(RewriteStep::CloseTemp, error);
  if (const int error = platform::Rename_File(tempPath, queuePath)) return discard(RewriteStep::Rename, error);

  // The new queue file is in place; what follows only makes it durable and open again, and
  // the first failure among these steps is the one reported.
  if (const int error = platform::Sync_Folder(folder)) failed(RewriteStep::SyncFolder, error);
  if (const int error = queueFile.Close(); error != 0 && result.Error == 0) failed(RewriteStep::CloseQueue, error);
  if (const int error = queueFile.Open(queuePath); error != 0 && result.Error == 0)
    failed(RewriteStep::ReopenQueue, error);
  return result;
}

}  // namespace queue
