// What dsz tells of itself, and how it ends.
#pragma once

#include <string>

namespace dsz {

inline constexpr int ExitUsage = 2;
inline constexpr int ExitCannotRun = 126;
inline constexpr int ExitNotFound = 127;

// The environment variable's value, "" when it is not set.
std::string Setting(const char* name);

// Opens the sysop's messages file (DSZ_STDERR) for appending; -1 when it cannot be opened.
int Open_Messages_File(const std::string& path);

// The DSZ_STDERR file for What's messages: -1 when none is set, or when it cannot be opened
// (said on standard error).
int Open_Sysop_Messages(const char* what);

// Opens the DSZLOG file at Path for appending into Fd; when it cannot be, says so and
// returns false, and nothing may be sent.
bool Open_Transfer_Log(const std::string& path, int& fd);

// A door often hands its driver no standard error at all, so what went wrong also goes to
// the sysop's DSZ_STDERR file when there is one. Usage follows on standard error only.
void Report(const std::string& message, const char* usage = "");

// Ends dsz by Signal as the host sent it; for a signal that would leave a core dump of dsz,
// returns 128 plus its number for an exit instead.
int End_By(int signal);

}  // namespace dsz
