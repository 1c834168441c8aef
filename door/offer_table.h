// The files offered to this caller: which queue entries are theirs and the table of up to
// 30 of them that the grid shows, the caller tags and the download sends.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "doorkit/doorkit.h"
#include "platform/record_file.h"
#include "queue/records.h"

namespace door {

inline constexpr int OfferSlotCount = 30;

struct OfferSlot {
  std::string FileName;  // empty in a free slot
  std::uint8_t Tagged = 0;
  // The entry's 0-based record number; as wide as the queue file can grow, so an entry
  // far into a long queue is never mistaken for another.
  std::uint64_t RecordNo = 0;
};

// Slot k (1 to 30) is element k - 1; loaded slots come first, without gaps.
using OfferTable = std::array<OfferSlot, OfferSlotCount>;

// True when the entry is queued under the caller's name or, failing that, their handle:
// whole strings, upper-cased with the code page 437 mapping, nothing trimmed.
bool EntryMatchesCaller(const queue::QueueEntry& entry, const doorkit::CallerInfo& caller);

// Each ends the program through the fatal I/O stop when the queue file cannot be read.
bool HasCallerEntry(platform::RecordFile& queueFile, const doorkit::CallerInfo& caller);
void LoadOfferTable(platform::RecordFile& queueFile, const doorkit::CallerInfo& caller, OfferTable& table);

int LoadedCount(const OfferTable& table);
bool IsOffered(const OfferTable& table, std::uint64_t recordNo);

}  // namespace door
