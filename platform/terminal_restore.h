// Putting a terminal back as it was. Every change made to it registers its undo, and the
// undos run in reverse order, once, on every way out: a normal close, exit (atexit), the
// fatal I/O stop, a termination signal and a crash signal.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// One terminal at a time is changed; its list lives in this process until Restore.
// Begin, Enter_Raw_Mode, Change, Take_Resized and Wake_Fd are the POSIX side's, for a
// terminal's descriptor and its bytes; the Windows side saves the console's modes, code pages
// and screen buffer through platform/windows/console_restore.h, and Ctrl+C, Ctrl+Break and
// the console's close, logoff and shutdown events stand in for the termination signals.
namespace terminal_restore {

// Starts the list for the terminal on fd, taking its modes as they are now.
bool Begin(int fd, std::string& error);
// Puts the terminal in raw mode; undone by giving back the modes Begin took.
bool Enter_Raw_Mode(std::string& error);
// Sends bytes that change the terminal and registers the bytes that undo the change.
void Change(std::string_view bytes, std::string_view undo);
// Runs the undos in reverse order. Async-signal-safe; does nothing the second time.
void Restore();
bool Active();

// Signals while the terminal is changed. SIGINT, SIGTERM and SIGHUP only set a flag and
// wake Wake_Fd; the same signal coming again before the flag was read restores the
// terminal and ends the program by the signal's own action, so a program that stopped
// reading can still be stopped. Crash signals restore the terminal and go on to the
// action that was there before (the default, or a sanitizer's report).
void Install_Signals();
void Uninstall_Signals();
// The termination signal that arrived since the last call, or 0.
int Take_Signal();
// Whether the terminal was resized since the last call.
bool Take_Resized();
// Readable after any of the signals above; emptied by the Take functions.
int Wake_Fd();

}  // namespace terminal_restore
}  // namespace platform
