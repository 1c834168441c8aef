/*
 * Gives the driver its words, its caller's line and its way of ending on a POSIX host.
 */
#include "tools/dsz/caller_line.h"

#include "tools/dsz/posix/signal_pass_on.h"
#include "tools/dsz/posix/stdio_line.h"

namespace dsz {

std::vector<std::string> Command_Words(int argc, char** argv) { return {argv + 1, argv + argc}; }

std::unique_ptr<Line> Open_Caller_Line(std::optional<std::uint64_t> handle, std::string& error) {
  if (handle) {
    error = "\"handle\" names a Windows host's line; here the line is standard input and output";
    return nullptr;
  }
  return std::make_unique<StdioLine>();
}

// Works after the line is destroyed, since the signal is kept in process-wide state.
int End_Stopped() { return End_By(StdioLine::Stop_Signal()); }

}  // namespace dsz
