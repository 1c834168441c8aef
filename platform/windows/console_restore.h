// The Windows side of terminal_restore: what the console device changes in the console,
// saved so that Restore puts it back on every way out.
#pragma once

#include <windows.h>

#include <string>

namespace platform::terminal_restore {

// Takes the console's state as it is now: the input mode, the output mode and the screen
// buffer shown (Output, which must be the active one), both code pages. Restore runs at
// exit as well.
bool Begin_Console(HANDLE input, HANDLE output, std::string& error);
// Sets the input mode; Restore gives back the one Begin_Console took.
bool Set_Input_Mode(DWORD mode, std::string& error);
// Shows Screen, a screen buffer of the program's own, in place of the user's; Restore
// shows the user's again.
bool Show_Screen(HANDLE screen, std::string& error);
// Set while a console event (Ctrl+C, Ctrl+Break, close, logoff, shutdown) waits to be
// taken by Take_Signal.
HANDLE Wake_Event();

}  // namespace platform::terminal_restore
