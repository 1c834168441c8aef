// The caller's line as this system hands it to dsz. On POSIX the
// line is standard input and output (a pty, a socket or a pair of pipes) and the host's
// signals are its stop requests. On Windows it is the inherited socket or COM handle that
// "handle N" or DSZ_HANDLE names, else standard input and output, and the console's Ctrl+C,
// Ctrl+Break and close are the stop requests.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/dsz/zmodem_session.h"

namespace dsz {

// The words of dsz's command line after the program's name, in UTF-8 (on Windows, as the
// host wrote them, whatever the code page).
std::vector<std::string> Command_Words(int argc, char** argv);

// Handle is the command line's "handle N". Null, with Error saying why, when the line
// cannot be used; nothing has been sent then.
std::unique_ptr<Line> Open_Caller_Line(std::optional<std::uint64_t> handle, std::string& error);

// Once a session the host stopped has ended and every line is written: ends dsz as the
// host's stop asks, or returns the exit code for it.
int End_Stopped();

}  // namespace dsz
