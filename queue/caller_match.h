// Which queue entries belong to a caller, as the door decides it: the rule the door offers
// files by, and the count of what waits for a caller that the Manager's command line and the
// door's logon notice report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/record_file.h"
#include "queue/records.h"

namespace queue {

// True when an entry is queued under the caller's name or, failing that, their handle: whole
// strings, upper-cased with the code page 437 mapping, nothing trimmed. The caller's names are
// upper-cased once and each queued name is compared without a copy, so a long queue for
// others costs no allocation.
class CallerMatch {
 public:
  CallerMatch(std::string_view name, std::string_view handle);
  bool Match(std::string_view user) const;

 private:
  std::string Name_, Handle_;
  bool OneName_;  // a host without handles gives the name again
};

// True when the path holds a control character (any byte below 32): as a line of the
// driver's file list it would end early or add a line, so such an entry is never offered.
bool Has_Control_Character(std::string_view path);

// How many entries of the open queue file the door offers the caller, over all their calls
// (one call takes 30 of them); 0 or the DOS error of the read that failed. The caller of
// this holds the queue's lock, shared, while it reads.
int Count_Waiting(platform::RecordFile& queueFile, std::string_view name, std::string_view handle,
                  std::uint64_t& count);

}  // namespace queue
