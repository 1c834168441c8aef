// Reading and writing the shared records through files of records, and the rewrite of the
// queue file that both programs run when entries leave it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/record_file.h"
#include "queue/records.h"

namespace queue {

// Each reads or writes one whole record at the file's current position; 0 or a DOS error.
int Read_Entry(platform::RecordFile& file, QueueEntry& entry);
int Write_Entry(platform::RecordFile& file, const QueueEntry& entry);
int Read_Config(platform::RecordFile& file, ConfigRecord& config);
int Write_Config(platform::RecordFile& file, const ConfigRecord& config);

// The steps of the rewrite, so that a caller can name the one that failed.
enum class RewriteStep : std::uint8_t {
  None,
  CreateTemp,   // create GIVRODAT.TMP anew
  SizeQueue,    // take the queue file's size in records
  SeekQueue,
  ReadQueue,    // a record of the queue file that the caller chose not to skip
  WriteTemp,
  FlushTemp,
  CloseTemp,
  Rename,       // GIVRODAT.TMP over the queue file
  SyncFolder,
  CloseQueue,   // the old, replaced queue file
  ReopenQueue,  // the new queue file, which stays open for the caller
};

const char* Rewrite_Step_Name(RewriteStep step);

enum class ReadFailure { Skip, Abort };

struct RewriteRules {
  // Whether record RecordNo (counted from 0) stays in the queue file.
  std::function<bool(std::uint64_t recordNo, const QueueEntry& entry)> Keep;
  // What to do when record RecordNo cannot be read: Skip leaves it out of the new file,
  // Abort ends the rewrite with the queue file unchanged. Unset means Abort.
  std::function<ReadFailure(std::uint64_t recordNo, int error)> On_Read_Failure;
};

struct RewriteResult {
  int Error = 0;  // 0, or the DOS error of the step that ended the rewrite
  RewriteStep Step = RewriteStep::None;
  std::uint64_t Kept = 0;
  std::uint64_t Dropped = 0;
  std::uint64_t Skipped = 0;  // unreadable records left out
};

// Copies the records of the open queue file that Rules keep, in order, into GIVRODAT.TMP
// beside it, forces that to disk and renames it over the queue file, which is then open again,
// at record 0. Raw bytes are copied, so kept records are unchanged to the last byte.
// The queue file on disk holds either all its old records or exactly the kept ones, whatever
// step fails; before the rename a failure also removes GIVRODAT.TMP. After a failure the
// queue file is open again whenever that is possible.
RewriteResult Rewrite_Queue(platform::RecordFile& queueFile, const RewriteRules& rules);

}  // namespace queue
