#include "platform/free_memory.h"

#include <limits>

namespace platform {
namespace {

std::optional<std::size_t>& Override() {
  static std::optional<std::size_t> bytes;
  return bytes;
}

}  // namespace

std::size_t Largest_Free_Block() { return Override().value_or(std::numeric_limits<std::size_t>::max()); }

void Set_Free_Memory_For_Test(std::optional<std::size_t> bytes) { Override() = bytes; }

}  // namespace platform
