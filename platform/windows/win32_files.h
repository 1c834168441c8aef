// Text and error conversions at the Win32 calls of the Windows side: paths are UTF-8 inside
// the programs and UTF-16 at the system, errors are errno values in the contracts.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Invalid UTF-8 becomes U+FFFD, as the system would show it.
std::wstring Wide_Path(std::string_view utf8);
std::string Utf8_Path(std::wstring_view wide);

// The errno value nearest to a GetLastError code; EIO for anything unlisted.
int Errno_From_Win32(unsigned long error);

}  // namespace platform
