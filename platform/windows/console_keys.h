// The console's input records as the PC keyboard BIOS and the terminal mouse reports give
// them, so that the Windows console device feeds the same keys and mouse events as the
// terminal decoder does on POSIX.
#pragma once

#include <windows.h>

#include <vector>

#include "platform/screen_device.h"
#include "platform/terminal_keys.h"

namespace platform {

// The BIOS key a key event gives; false for a release, a modifier alone and a key the PC
// keyboard has no code for. Repeats are the caller's (the event's wRepeatCount).
bool Console_Key(const KEY_EVENT_RECORD& key, BiosKey& out);

// What a mouse event reports, as terminal mouse input: the pointer at the 1-based window
// cell, then the buttons that went down or up since Buttons (the last event's button
// state, updated), or a wheel notch. OriginColumn and OriginRow are the window's top-left
// cell in the screen buffer, 0-based.
std::vector<TerminalInput> Console_Mouse(const MOUSE_EVENT_RECORD& mouse, DWORD& buttons, int originColumn,
                                         int originRow);

}  // namespace platform
