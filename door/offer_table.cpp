#include "door/offer_table.h"

#include "door/fatal_sites.h"
#include "platform/fatal_stop.h"
#include "platform/record_blocks.h"
#include "queue/caller_match.h"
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

bool LoadCallerEntries(platform::RecordFile& queueFile, const doorkit::CallerInfo& caller, OfferTable& table) {
  table.fill(OfferSlot{});
  const std::uint64_t records = RecordCount(queueFile, SiteScanSize);
  platform::RecordReader reader(queueFile);
  platform::Fatal_If(reader.Seek(0), SiteScanSeek);
  const queue::CallerMatch names(caller.Name, caller.Handle);
  bool found = false;
  int filled = 0;
  std::span<const std::uint8_t> held;
  for (std::uint64_t n = 0; n < records && filled < OfferSlotCount; ++n) {
    // A read that fails before the caller's first entry ends the search for one; after it, the loading.
    platform::Fatal_If(reader.Read_In_Place(held), found ? SiteLoadRead : SiteScanRead);
    const std::span<const std::uint8_t, queue::QueueEntry::Bytes> raw(held.data(), queue::QueueEntry::Bytes);
    if (!names.Match(queue::Queued_User_Name(raw))) continue;
    found = true;
    const std::string_view path = queue::Queued_File_Name(raw);
    // An entry with an empty path would read as a free slot and break the table's order.
    if (path.empty()) continue;
    if (queue::Has_Control_Character(path)) {
      doorkit::Log("GV: Not offered, control character in file name: " + CaretForm(path));
      continue;
    }
    OfferSlot& slot = table[static_cast<std::size_t>(filled++)];
    slot.FileName = std::string(path);
    slot.RecordNo = n;
    std::copy(raw.begin(), raw.end(), slot.Record.begin());
    if (slot.Entry().DeleteAfterSent) slot.Offered = platform::Id_Of_Name(slot.FileName);
    slot.Tagged = 1;
  }
  return filled > 0;
}

int LoadedCount(const OfferTable& table) {
  int count = 0;
  for (const OfferSlot& slot : table)
    if (!slot.FileName.empty()) ++count;
  return count;
}

bool CanUntag(const OfferSlot& slot) { return slot.Entry().CanUntag; }

}  // namespace door
