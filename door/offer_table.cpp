#include "door/offer_table.h"

#include "door/fatal_sites.h"
#include "platform/fatal_stop.h"
#include "platform/record_blocks.h"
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

// The caller's names upper-cased once; a queued name is only upper-cased when its length
// could make it one of them, so a long queue for other users costs no copies.
class CallerNames {
 public:
  explicit CallerNames(const doorkit::CallerInfo& caller)
      : Name_(doorkit::UpperCase(caller.Name)), Handle_(doorkit::UpperCase(caller.Handle)) {}

  bool Match(std::string_view user) const {
    if (user.size() != Name_.size() && user.size() != Handle_.size()) return false;
    const std::string upper = doorkit::UpperCase(user);
    return upper == Name_ || upper == Handle_;
  }

 private:
  std::string Name_, Handle_;
};

}  // namespace

bool EntryMatchesCaller(const queue::QueueEntry& entry, const doorkit::CallerInfo& caller) {
  return CallerNames(caller).Match(entry.UserName.View());
}

bool HasControlCharacter(std::string_view path) {
  for (const char c : path)
    if (static_cast<unsigned char>(c) < 32) return true;
  return false;
}

bool LoadCallerEntries(platform::RecordFile& queueFile, const doorkit::CallerInfo& caller, OfferTable& table) {
  table.fill(OfferSlot{});
  const std::uint64_t records = RecordCount(queueFile, SiteScanSize);
  platform::RecordReader reader(queueFile);
  platform::Fatal_If(reader.Seek(0), SiteScanSeek);
  const CallerNames names(caller);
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
    if (HasControlCharacter(path)) {
      doorkit::Log("GV: Not offered, control character in file name: " + CaretForm(path));
      continue;
    }
    OfferSlot& slot = table[static_cast<std::size_t>(filled++)];
    slot.FileName = std::string(path);
    slot.RecordNo = n;
    std::copy(raw.begin(), raw.end(), slot.Record.begin());
    slot.Tagged = 1;
  }
  return found;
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
