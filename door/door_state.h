// What the door keeps for the whole call, and the small operations every screen of it uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "door/offer_table.h"
#include "platform/own_file.h"
#include "platform/record_file.h"
#include "queue/queue_lock.h"
#include "queue/records.h"

namespace door {

struct DoorState {
  queue::ConfigRecord Config;
  // Open from start-up to the end of the call.
  platform::RecordFile QueueFile{queue::QueueEntry::Bytes};
  // Allocated once at start-up and kept to the end.
  std::unique_ptr<OfferTable> Offers;
  // This call's file list and transfer log beside the queue; whatever way the door ends,
  // they go with it.
  platform::OwnFile FileList;
  platform::OwnFile TransferLog;
};

DoorState& Door();

// The kit's set-foreground, then its set-background.
void SetColors(int foreground, int background);
void SetColors(queue::ColorPair pair);

// "/srv/door/GIVRO.LCK: Permission denied": the lock file and why it could not be had.
std::string LockFailureReason(const queue::QueueLock& lock);

// Writes the local page, when GIVRO_PAGE_DUMP names a file, then ends the call through the
// kit's exit path; every ordinary end has exit code 0.
[[noreturn]] void EndDoor(int exitCode = 0);

// The local page as 25 rows of 80 (character, attribute) byte pairs, as PC text memory
// holds it.
bool WritePageDump(const std::string& path);

}  // namespace door
