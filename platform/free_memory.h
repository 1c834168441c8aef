// Free memory as the programs' memory checks see it. Memory is taken as plentiful, so the
// checks pass; tests set a lower figure to reach the paths that run when it is short.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace platform {

// The largest block that could be allocated now.
std::size_t Largest_Free_Block();

// Makes Largest_Free_Block return Bytes; nullopt gives back the plentiful figure. Clears any
// sequence set below.
void Set_Free_Memory_For_Test(std::optional<std::size_t> bytes);

// The next checks see these figures, one per check, before the figure set above: memory that
// is there for a first step and runs short in a later one.
void Set_Free_Memory_Sequence_For_Test(std::vector<std::size_t> figures);

}  // namespace platform
