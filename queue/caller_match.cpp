#include "queue/caller_match.h"

#include <string>

#include "platform/cp437_case.h"

namespace queue {

bool Entry_Matches_Caller(const QueueEntry& entry, std::string_view name, std::string_view handle) {
  const std::string user = platform::Upper_Case_437(entry.UserName.View());
  return user == platform::Upper_Case_437(name) || user == platform::Upper_Case_437(handle);
}

bool Has_Control_Character(std::string_view path) {
  for (const char c : path)
    if (static_cast<unsigned char>(c) < 32) return true;
  return false;
}

bool Is_Offered_To_Caller(const QueueEntry& entry, std::string_view name, std::string_view handle) {
  // An entry with an empty path would read as a free slot of the offer table.
  return entry.FileName.Len != 0 && !Has_Control_Character(entry.FileName.View()) &&
         Entry_Matches_Caller(entry, name, handle);
}

int Count_Waiting(platform::RecordFile& queueFile, std::string_view name, std::string_view handle,
                  std::uint64_t& count) {
  count = 0;
  std::uint64_t records = 0;
  if (const int error = queueFile.Size(records)) return error;
  if (const int error = queueFile.Seek(0)) return error;
  QueueBytes raw;
  for (std::uint64_t n = 0; n < records; ++n) {
    if (const int error = queueFile.Read(raw)) return error;
    if (Is_Offered_To_Caller(Decode_Queue_Entry(raw), name, handle)) ++count;
  }
  return 0;
}

}  // namespace queue
