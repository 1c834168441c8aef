#include "door/offer_table.h"

#include "door/fatal_sites.h"
#include "platform/fatal_stop.h"
#include "queue/queue_rewrite.h"

namespace door {
namespace {

std::uint64_t RecordCount(platform::RecordFile& queueFile, std::uint16_t site) {
  std::uint64_t records = 0;
  platform::Fatal_If(queueFile.Size(records), site);
  return records;
}

// A control character in caret form (CR as ^M), so that the log keeps one line per entry.
std::string CaretForm(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32) {
      shown += '^';
      shown += static_cast<char>(byte + 64);
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace

bool EntryMatchesCaller(const queue::QueueEntry& entry, const doorkit::CallerInfo& caller) {
  const std::string user = doorkit::UpperCase(entry.UserName.View());
  return user == doorkit::UpperCase(caller.Name) || user == doorkit::UpperCase(caller.Handle);
}

bool HasCallerEntry(platform::RecordFile& queueFile, const doorkit::CallerInfo& caller) {
  const std::uint64_t records = RecordCount(queueFile, SiteScanSize);
  platform::Fatal_If(queueFile.Seek(0), SiteScanSeek);
  queue::QueueEntry entry;
  for (std::uint64_t n = 0; n < records; ++n) {
    platform::Fatal_If(queue::Read_Entry(queueFile, entry), SiteScanRead);
    if (EntryMatchesCaller(entry, caller)) return true;
  }
  return false;
}

bool HasControlCharacter(std::string_view path) {
  for (const char c : path)
    if (static_cast<unsigned char>(c) < 32) return true;
  return false;
}

void LoadOfferTable(platform::RecordFile& queueFile, const doorkit::CallerInfo& caller, OfferTable& table) {
  table.fill(OfferSlot{});
  if (queueFile.Seek(0) != 0) return;
  const std::uint64_t records = RecordCount(queueFile, SiteLoadSize);
  int filled = 0;
  queue::QueueBytes raw;
  for (std::uint64_t n = 0; n < records && filled < OfferSlotCount; ++n) {
    platform::Fatal_If(queueFile.Read(raw), SiteLoadRead);
    const queue::QueueEntry entry = queue::Decode_Queue_Entry(raw);
    // An entry with an empty path would read as a free slot and break the table's order.
    if (!EntryMatchesCaller(entry, caller) || entry.FileName.Len == 0) continue;
    if (HasControlCharacter(entry.FileName.View())) {
      doorkit::Log("GV: Not offered, control character in file name: " + CaretForm(entry.FileName.View()));
      continue;
    }
    OfferSlot& slot = table[static_cast<std::size_t>(filled++)];
    slot.FileName = entry.FileName.Str();
    slot.RecordNo = n;
    slot.Record = raw;
    slot.Tagged = 1;
  }
}

int LoadedCount(const OfferTable& table) {
  int count = 0;
  for (const OfferSlot& slot : table)
    if (!slot.FileName.empty()) ++count;
  return count;
}

bool IsOffered(const OfferTable& table, std::uint64_t recordNo) {
  for (const OfferSlot& slot : table)
    if (!slot.FileName.empty() && slot.RecordNo == recordNo) return true;
  return false;
}

bool CanUntag(const OfferSlot& slot) { return slot.Entry().CanUntag; }

}  // namespace door
