// The files offered to this caller: which queue entries are theirs and the table of up to
// 30 of them that the grid shows, the caller tags and the download sends.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "doorkit/doorkit.h"
#include "platform/record_file.h"
#include "queue/records.h"

namespace door {

inline constexpr int OfferSlotCount = 30;

struct OfferSlot {
  std::string FileName;  // empty in a free slot
  std::uint8_t Tagged = 0;
  // The entry's 0-based record number at start-up; as wide as the queue file can grow, so
  // an entry far into a long queue is never mistaken for another.
  std::uint64_t RecordNo = 0;
  // The entry's bytes as loaded: the clean-up finds it by them in the queue file as it is
  // then, and its flags are read from them.
  queue::QueueBytes Record{};
  // For an entry deleted after sending, the file its name stood for when it was offered:
  // only that one is deleted, not what someone put at the name or on its way since.
  platform::FileId Offered{};

  queue::QueueEntry Entry() const { return queue::Decode_Queue_Entry(Record); }
};

// Slot k (1 to 30) is element k - 1; loaded slots come first, without gaps.
using OfferTable = std::array<OfferSlot, OfferSlotCount>;

// One pass over the queue file from its start: fills the table with the first 30 of the
// caller's entries that can be offered, all tagged (an entry without a path, or with a
// control character in it, is passed over and stays queued), and tells whether any was
// loaded: a caller with only such entries has nothing to be offered. Ends the program
// through the fatal I/O stop when the file cannot be read. The caller holds the queue's
// lock, shared, while it reads.
bool LoadCallerEntries(platform::RecordFile& queueFile, const doorkit::CallerInfo& caller, OfferTable& table);

int LoadedCount(const OfferTable& table);
bool CanUntag(const OfferSlot& slot);

}  // namespace door
