/*
 * Breaks a time into local calendar fields; Microsoft's localtime_s takes the destination first.
 */
#include "platform/local_time.h"

namespace platform {

bool Local_Time(std::time_t when, std::tm& local) { return localtime_s(&local, &when) == 0; }

}  // namespace platform
