// What dsz tells of itself, and how it ends.
#pragma once

#include <string>

#include "queue/transfer_log.h"

namespace dsz {

inline constexpr int ExitUsage = 2;
inline constexpr int ExitCannotRun = 126;
inline constexpr int ExitNotFound = 127;
// A lost line ends dsz as a hang-up's signal would have ended sz: 128 + SIGHUP.
inline constexpr int ExitLineLost = 129;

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

// Appends one DSZLOG line, ended by CR LF as DOS drivers write it, with a single write so
// that a reader never sees half of it followed by another writer's line.
bool Append_Log_Line(int fd, const queue::TransferLogLine& line);

}  // namespace dsz
