// Sending with lrzsz's sz instead of dsz's own sender, for sysops who set DSZ_SZ: sz runs
// on the caller's line, with a telnet pump between them on a telnet line (DSZ_TELNET=1),
// and, with DSZLOG, under dsz, which reads its messages to log each file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dsz {

// Sz is DSZ_SZ's value: a path, or a name looked for on PATH. Returns the exit status; a
// signal that ended sz ends dsz the same way. 127 when sz is not found, 126 when it cannot
// be run, 2 for a DSZLOG that cannot be opened.
int Send_With_Sz(const std::string& sz, const std::vector<std::string>& files, std::uint32_t speed);

}  // namespace dsz
