/*
 * Converts a time to local calendar fields, false when localtime_r fails.
 */
#include "platform/local_time.h"

namespace platform {

bool Local_Time(std::time_t when, std::tm& local) { return localtime_r(&when, &local) != nullptr; }

}  // namespace platform
