// Running sz under dsz, for a host that wants to know what arrived: sz runs as a child with
// its messages on a pipe, and each file's result goes to the DSZLOG file as one line the
// moment sz has told it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "queue/transfer_log.h"

namespace dsz {

struct LoggedSend {
  std::string Program;             // the sz to execute
  std::vector<std::string> Argv;   // its words, its name first; the files are the last ones
  std::vector<std::string> Listed; // each file's name as the command line or list gave it
  int LogFd = -1;                  // the DSZLOG file, open for appending
  int MessagesFd = -1;             // where sz's messages go; -1 drops them
  std::uint32_t Speed = 0;         // the line speed for the log lines
};

struct SendResult {
  bool Started = false;
  int ExecError = 0;   // errno of the failed exec when not Started
  int WaitStatus = 0;  // sz's, as waitpid gives it
  int LogError = 0;    // errno of the first DSZLOG line that could not be written
};

SendResult Run_Logged_Send(const LoggedSend& send);

}  // namespace dsz
