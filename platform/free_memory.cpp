/*
 * Answers the memory check from stored figures without asking the system: queued figures go first,
 * one per call, then the fixed one, then the largest size_t.
 */
#include "platform/free_memory.h"

#include <deque>
#include <limits>

namespace platform {
namespace {

struct Figures {
  std::deque<std::size_t> Next;
  std::optional<std::size_t> Fixed;
};

Figures& Test_Figures() {
  static Figures figures;
  return figures;
}

}  // namespace

std::size_t Largest_Free_Block() {
  Figures& f = Test_Figures();
  if (!f.Next.empty()) {
    const std::size_t bytes = f.Next.front();
    f.Next.pop_front();
    return bytes;
  }
  return f.Fixed.value_or(std::numeric_limits<std::size_t>::max());
}

void Set_Free_Memory_For_Test(std::optional<std::size_t> bytes) {
  // Replacing the whole struct also drops the queue, so set a sequence after this call.
  Test_Figures() = Figures{{}, bytes};
}

void Set_Free_Memory_Sequence_For_Test(std::vector<std::size_t> figures) {
  Test_Figures().Next.assign(figures.begin(), figures.end());
}

}  // namespace platform
