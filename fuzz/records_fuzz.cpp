// Feeds arbitrary bytes to the record readers, as a damaged or foreign GIVRO.DAT or
// GIVRO.CFG would: no read may pass a field, and a decoded record must encode to bytes
// that decode to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "queue/records.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// Copies up to a record's worth of Data into a zeroed record, so short inputs are read too.
template <typename Bytes>
Bytes Record_From(const std::uint8_t* data, std::size_t size) {
  Bytes bytes{};
  std::memcpy(bytes.data(), data, size < bytes.size() ? size : bytes.size());
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (std::size_t at = 0; at < size; at += queue::QueueEntry::Bytes) {
    const auto bytes = Record_From<queue::QueueBytes>(data + at, size - at);
    const queue::QueueEntry entry = queue::Decode_Queue_Entry(bytes);
    Require(entry.FileName.View().size() <= queue::PathString::Max);
    Require(entry.UserName.View().size() <= queue::UserNameString::Max);
    Require(queue::Decode_Queue_Entry(queue::Encode_Queue_Entry(entry)) == entry);
  }

  const auto bytes = Record_From<queue::ConfigBytes>(data, size);
  const queue::ConfigRecord config = queue::Decode_Config(bytes);
  Require(config.AnsiPath.View().size() <= queue::PathString::Max);
  Require(config.DszPath.View().size() <= queue::PathString::Max);
  Require(queue::Decode_Config(queue::Encode_Config(config)) == config);
  return 0;
}
