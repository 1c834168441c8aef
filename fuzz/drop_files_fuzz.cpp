// Feeds arbitrary bytes to the four drop-file readers, as a damaged or foreign drop file
// would: no read may pass the file, and what is read keeps within its fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "doorkit/drop_files.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (auto format : {doorkit::DropFormat::Door32Sys, doorkit::DropFormat::DoorSys, doorkit::DropFormat::DorInfo,
                      doorkit::DropFormat::ExitInfo}) {
    const auto result = doorkit::ParseDropFile(format, bytes);
    if (!result) continue;
    Require(result->Caller.Name.size() <= 35);
    Require(result->Caller.Handle.size() <= 35);
    Require(result->Caller.MinutesLeft >= -1);
    Require(result->Caller.Node >= 0 && result->Caller.Node <= 255);
    Require(!result->Local || result->Caller.Speed == 0);
  }
  return 0;
}
