// A moment in the local time zone, as the C library of each system gives it without a
// shared buffer.
#pragma once

#include <ctime>

namespace platform {

// False when the moment cannot be shown in local time (Local is then left as it was).
bool Local_Time(std::time_t when, std::tm& local);

}  // namespace platform
