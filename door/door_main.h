// The door's start-up and main loop, from the kit's start-up to the end of the call.
#pragma once

namespace door {

// The drivers must be installed in the kit first. Never returns: every end of the call
// goes through the kit's exit path with exit code 0.
[[noreturn]] void RunDoor(int argc, char** argv);

}  // namespace door
