// givromgr, the sysop's Manager: queues files for callers of the door and removes them, and
// keeps the door's configuration, in the door folder it is started in.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "console/console.h"
#include "manager/main_menu.h"
#include "manager/manager_state.h"
#include "platform/fatal_stop.h"
#include "platform/program_path.h"
#include "platform/terminal_device.h"
#include "ui/file_picker.h"
#include "ui/form_engine.h"
#include "ui/framework.h"
#include "ui/line_editor.h"
#include "ui/pick_list.h"

#ifndef GIVRO_VERSION
#define GIVRO_VERSION "unknown"
#endif

namespace {

constexpr int ExitUsage = 2;
constexpr int ExitNoTerminal = 1;

const char* const Usage =
    "Usage: givromgr [--help | --version]\n"
    "\n"
    "The GIVRO Manager: queue files for a named caller of the givro door, remove queued\n"
    "entries, and set the door's colours, welcome screen and protocol driver.\n"
    "\n"
    "Start it in the door folder: it works on the files of the current folder, GIVRO.DAT\n"
    "(the queue, created empty when missing) and GIVRO.CFG (the configuration, created\n"
    "when missing or unreadable and written when you quit). GIVRODAT.TMP and GIVROCFG.<pid>.TMP\n"
    "exist only while those files are rewritten; saved screens may go to SAV<n>.TMP in the\n"
    "program's folder, or under $TMPDIR/givromgr-<uid>/ when that is not writable.\n"
    "\n"
    "Keys: the arrows, Enter and Esc in the menus. In Add Files pick a file, type the\n"
    "user's name, press Enter and answer the two questions with Y or N. In Remove Files\n"
    "Space or T tags an entry and Enter removes the tagged ones.\n"
    "\n"
    "Exit status: 0 after Quit and when a file cannot be created at start-up, 1 without a\n"
    "usable terminal, 2 for an unknown argument, 10 when a screen cannot be saved or\n"
    "restored or a form is misused (a fault in the program; the screen names it), N after\n"
    "\"Runtime error N\", 128 + the signal after SIGINT, SIGTERM or SIGHUP.\n";

std::unique_ptr<platform::TerminalDevice> Terminal;

void Close_Terminal() {
  if (Terminal) Terminal->Close();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
      std::fputs(Usage, stdout);
      return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
      std::printf("givromgr %s\n", GIVRO_VERSION);
      return 0;
    }
    std::fprintf(stderr, "givromgr: unknown argument '%s'\n\n%s", argv[1], Usage);
    return ExitUsage;
  }

  platform::Init_Program_Path(argv[0]);
  std::string error;
  Terminal = platform::TerminalDevice::Open(platform::TerminalOptions{}, error);
  if (!Terminal) {
    std::fprintf(stderr, "givromgr: %s\n", error.c_str());
    return ExitNoTerminal;
  }
  platform::Install_Screen_Device(Terminal.get());
  ui::Set_End_Procedure(Close_Terminal);
  Terminal->Set_Termination_Handler([](int signal) { ui::End_Program(128 + signal); });
  // "Runtime error N" belongs on the restored terminal, after the screen is cleared.
  platform::Set_Fatal_Stop_Hook([](int, std::uint16_t) {
    ui::Run_Exit_Handler();
    Close_Terminal();
    return true;
  });

  console::Start_Console();
  ui::Start_Framework();
  ui::Init_Form_Engine();
  // The picker's start-up comes after the editor's: its input boxes use the editor.
  ui::Init_Line_Editor();
  ui::Init_File_Picker();
  ui::Pick_List_Defaults();
  manager::Start_Manager();
  manager::Run_Main_Loop();
}
