// A socket a host handed down to this process, for the Windows sides of the door kit and dsz.
#pragma once

#include <winsock2.h>

#include <cstdint>

namespace platform {

// A copy of the inherited socket Handle made for this process, kept from its children; Winsock
// must be started. Used as it came, an inherited socket fails under some systems' layers
// (wine's among them) with WSAENOTSOCK, while a copy made for the own process works
// everywhere. INVALID_SOCKET with the Winsock error in Error when Handle is no socket here.
SOCKET Own_Copy_Of_Socket(std::uint64_t handle, int& error);

}  // namespace platform
