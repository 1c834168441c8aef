// Free memory as the programs' memory checks see it. Memory is taken as plentiful, so the
// checks pass; tests set a lower figure to reach the paths that run when it is short.
#pragma once

#include <cstddef>
#include <optional>

namespace platform {

// The largest block that could be allocated now.
std::size_t Largest_Free_Block();

// Makes Largest_Free_Block return Bytes; nullopt gives back the plentiful figure.
void Set_Free_Memory_For_Test(std::optional<std::size_t> bytes);

}  // namespace platform
