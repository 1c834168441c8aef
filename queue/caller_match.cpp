#include "queue/caller_match.h"

#include <string>

#include "platform/cp437_case.h"
#include "platform/record_blocks.h"

namespace queue {

CallerMatch::CallerMatch(std::string_view name, std::string_view handle)
    : Name_(platform::Upper_Case_437(name)), Handle_(platform::Upper_Case_437(handle)), OneName_(Name_ == Handle_) {}

bool CallerMatch::Match(std::string_view user) const {
  if (platform::Upper_Case_Equals_437(user, Name_)) return true;
  return !OneName_ && platform::Upper_Case_Equals_437(user, Handle_);
}

bool Has_Control_Character(std::string_view path) {
  for (const char c : path)
    if (static_cast<unsigned char>(c) < 32) return true;
  return false;
}

int Count_Waiting(platform::RecordFile& queueFile, std::string_view name, std::string_view handle,
                  std::uint64_t& count) {
  count = 0;
  std::uint64_t records = 0;
  if (const int error = queueFile.Size(records)) return error;
  platform::RecordReader reader(queueFile);
  if (const int error = reader.Seek(0)) return error;
  const CallerMatch caller(name, handle);
  std::span<const std::uint8_t> held;
  for (std::uint64_t n = 0; n < records; ++n) {
    if (const int error = reader.Read_In_Place(held)) return error;
    const std::span<const std::uint8_t, QueueEntry::Bytes> raw(held.data(), QueueEntry::Bytes);
    // The name first: most entries of a long queue are other callers', and their paths are
    // never looked at.
    if (!caller.Match(Queued_User_Name(raw))) continue;
    const std::string_view path = Queued_File_Name(raw);
    // What the door offers: a path it can send (an empty one would read as a free slot).
    if (!path.empty() && !Has_Control_Character(path)) ++count;
  }
  return 0;
}

}  // namespace queue
