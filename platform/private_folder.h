// A folder of this user's own for a program's temporary files, for when the program's own
// folder cannot be written.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// $TMPDIR/<Program>-<uid>/ on POSIX (TMPDIR defaults to /tmp; made with mode 0700); on
// Windows <the user's temporary folder>\<Program>-<user name>\. Made when missing; ""
// when something else is at the name (a link, a file, a folder of another user), since that
// could let another user read or replace what the program keeps there, or when it cannot be
// made. Ends with a separator.
std::string Private_Temp_Folder(std::string_view program);

// True when this process may make files in Folder.
bool Folder_Writable(const std::string& folder);

}  // namespace platform
