#include "ui/framework.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "console/video.h"
#include "ui/keys.h"
#include "ui/menu_bar.h"
#include "ui/save_stack.h"
#include "ui/screen.h"

namespace ui {
namespace {

bool Started = false;
bool AtExitInstalled = false;
EndProcedure EndProc = nullptr;

// Runs on every way out through exit, the fatal I/O stop's included. It touches only the
// page: the terminal may be closed by then.
void Exit_Handler() {
  if (Started) Run_Exit_Handler();
}

}  // namespace

void Start_Framework() {
  // The page must outlive the exit handler, so it is made before the handler is registered.
  console::Screen_Page();
  if (!AtExitInstalled) {
    AtExitInstalled = std::atexit(Exit_Handler) == 0;
  }
  Reset_Screen_State();
  Reset_Keys();
  Hide_Cursor();
  Reset_Save_Stack();
  Reset_Menu();
  Started = true;
}

void Run_Exit_Handler() {
  Set_Colors(7, 0);
  Clear_Screen();
  Show_Cursor();
}

void Set_End_Procedure(EndProcedure procedure) { EndProc = procedure; }

void End_Program(int code, std::string_view reason) {
  Run_Exit_Handler();
  // Taken out first, so an end procedure that ends the program itself does not come back.
  if (EndProcedure procedure = std::exchange(EndProc, nullptr)) procedure();
  if (!reason.empty()) {
    const std::string line = "givromgr: " + std::string(reason) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
  }
  std::exit(code);
}

void Reset_Framework() {
  Started = false;
  EndProc = nullptr;
  Reset_Save_Stack();
  Reset_Menu();
  Reset_Keys();
  Reset_Screen_State();
}

}  // namespace ui
