// The door's start-up and main loop, from the kit's start-up to the end of the call.
#pragma once

#include <string>

#include "door/door_state.h"
#include "queue/records.h"

namespace door {

// The drivers must be installed in the kit first. Never returns: every end of the call
// goes through the kit's exit path with exit code 0.
[[noreturn]] void RunDoor(int argc, char** argv);

// The start-up checks: memory for the offer table, GIVRO.CFG, GIVRO.DAT. A failure shows
// and logs its reason and ends the call.
void RunStartupChecks(DoorState& door);

// Reads GIVRO.CFG of the folder; false when it is missing or shorter than its record, with
// the file and the reason in Why ("cannot open /srv/door/GIVRO.CFG: ...").
bool ReadConfig(const std::string& folder, queue::ConfigRecord& config, std::string& why);

}  // namespace door
