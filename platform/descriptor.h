// The open and close steps shared by the file services, each through the test seam.
#pragma once

#include <string>

#include "platform/file_faults.h"

namespace platform {

// Opens Path with Flags as the given step, as a file of a shared folder (Open_Shared_File:
// trusted links only, a new file shared with the folder's group); a folder is refused as
// DOS refuses it (5).
// On success Fd holds the new descriptor (an old one is closed); 0 or a DOS error number.
int Open_Descriptor(const std::string& path, int flags, FileStep step, int& fd);

// Closes Fd as the close step on Path; Fd is -1 afterwards unless the seam failed the step.
int Close_Descriptor(int& fd, const std::string& path);

}  // namespace platform
