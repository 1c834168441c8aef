// givromgr's sub-commands: list, add, remove and waiting work on the queue of a door folder
// for scripts and cron jobs, and never open the terminal.
#pragma once

#include <string>
#include <vector>

#include "manager/queue_commands.h"

namespace manager {

// The sub-commands' lines of the usage.
extern const char* const CommandSynopsis;

// Args are the words after the program's name (at least one). Returns the exit status: 0,
// 1 for a failure with its reason in Err, 2 for a usage error.
int Run_Command_Line(const std::vector<std::string>& args, CommandStreams& streams);

}  // namespace manager
