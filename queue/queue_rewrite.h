// Reading and writing the shared records through files of records, and the rewrite of the
// queue file that both programs run when entries leave it.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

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
  CreateTemp,   // create the temporary file (GIVRODAT-<pid>.TMP) anew
  SizeQueue,    // take the queue file's size in records
  SeekQueue,
  ReadQueue,    // a record of the queue file that the caller chose not to skip
  WriteTemp,
  FlushTemp,
  CloseTemp,
  Rename,       // the temporary file over the queue file
  SyncFolder,
  CloseQueue,   // the old, replaced queue file
  ReopenQueue,  // the new queue file, which stays open for the caller
};

const char* Rewrite_Step_Name(RewriteStep step);

enum class ReadFailure { Skip, Abort };

struct RewriteRules {
  // Whether record RecordNo (counted from 0), whose bytes are Raw, stays in the queue file.
  std::function<bool(std::uint64_t recordNo, const QueueBytes& raw)> Keep;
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

// The temporary file of this process's rewrites, in the queue file's folder; when that name
// is taken, a random tag after the stem makes another (RecordFile::Create_Unique).
std::string Temp_Queue_File_Name();
std::string Temp_Queue_File_Stem();

// Copies the records of the open queue file that Rules keep, in order, into the temporary
// file beside it, forces that to disk and renames it over the queue file, which is then open
// again, at record 0. Raw bytes are copied, so kept records are unchanged to the last byte.
// The queue file on disk holds either all its old records or exactly the kept ones, whatever
// step fails; before the rename a failure also removes the temporary file. After a failure
// the queue file is open again whenever that is possible. The caller holds the queue's
// exclusive lock, so any other temporary file found beside the queue is a crashed rewrite's
// and is removed first.
RewriteResult Rewrite_Queue(platform::RecordFile& queueFile, const RewriteRules& rules);

// A record as a list read it earlier: where it was then, and its 167 bytes.
struct RecordRef {
  std::uint64_t RecordNo = 0;
  QueueBytes Bytes{};
};

struct Removal {
  // The records to take out of the queue file as it is now. Each is matched by its bytes:
  // the record at its old number when that is still identical, else the first identical
  // record not matched yet. One that is no longer there is skipped; everything else stays,
  // in order, records appended or changed since the list was read included.
  std::span<const RecordRef> Leaving;
  // Sees the bytes of every record that stays.
  std::function<void(const QueueBytes& raw)> On_Kept = nullptr;
  std::function<ReadFailure(std::uint64_t recordNo, int error)> On_Read_Failure = nullptr;
};

// The rewrite for Removal; Removed[i] tells whether Leaving[i] was found and taken out.
// Nothing is rewritten when Leaving is empty.
RewriteResult Remove_Records(platform::RecordFile& queueFile, const Removal& removal, std::vector<bool>& removed);

}  // namespace queue
