// The system log: the line format and where the lines go.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace doorkit {

enum class LogStyle { Full, Short };

// "> 05-Jan 14:22:33 RA01 text" (full) or "> 14:22:33  text" (short), ending in CR LF.
std::string FormatLogLine(std::string_view text, const std::tm& when, int node, LogStyle style);

// The log path: the setting (relative to the door directory), or GIVRO.LOG there; the first
// "*N" or "*n" becomes the node number.
std::string LogPath(const char* setting, const std::string& doorDirectory, int node);

LogStyle LogStyleFrom(const char* setting);

// Appends the line, creating the file if need be: 0, or the errno of the failure.
int AppendLogLine(const std::string& path, std::string_view line);

}  // namespace doorkit
