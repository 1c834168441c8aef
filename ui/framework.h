// Start-up and the end of the Manager's screen framework. Every way the program ends,
// normal or fatal, runs the exit handler, which leaves a cleared screen and the cursor back.
#pragma once

#include <string_view>

namespace ui {

// Installs the exit handler (it runs at exit, so also after a fatal I/O stop), hides the
// cursor, empties the save stack, clears the menu tree and sets the menu state to its start
// values. Run once, after the screen device is installed and the console has started.
void Start_Framework();

// Set_Colors (7, 0), the whole screen cleared in that colour, Show_Cursor. Only the page is
// touched: at exit the terminal may be closed already.
void Run_Exit_Handler();

// The program's own last step, run by End_Program after the exit handler and before the
// reason is printed: the Manager closes its terminal device here, putting the terminal back.
using EndProcedure = void (*)();
void Set_End_Procedure(EndProcedure procedure);

// Ends the program with Code: the exit handler, the end procedure, then Reason, when
// given, as one line on standard error, so the sysop learns why the screen went away.
[[noreturn]] void End_Program(int code, std::string_view reason = {});

// Back to the state before Start_Framework; for tests.
void Reset_Framework();

}  // namespace ui
