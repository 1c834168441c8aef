// givromgr, the sysop's Manager: queues files for callers of the door and removes them, and
// keeps the door's configuration, in the door folder it is started in.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "manager/command_line.h"
#include "manager/desktop.h"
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
// Used when the build defines no version, so that --version still compiles and prints something.
#define GIVRO_VERSION "unknown"
#endif

namespace {

// The description below promises this status for a start without a usable terminal; change the two
// together.
constexpr int ExitNoTerminal = 1;

// Printed first by --help, followed by CommandSynopsis and then Description; its line break lets
// the sub-commands' lines follow directly.
const char* const Usage =
    "Usage: givromgr [--help | --version]\n";

const char* const Description =
    "\n"
    "The GIVRO Manager: queue files for a named caller of the givro door, remove queued\n"
    "entries, and set the door's colours, welcome screen and protocol driver.\n"
    "\n"
    "Start it in the door folder: it works on the files of the current folder, GIVRO.DAT\n"
    "(the queue, created empty when missing) and GIVRO.CFG (the configuration, created\n"
    "when missing or unreadable and written when you quit). GIVRODAT-<pid>.TMP and\n"
    "GIVROCFG.<pid>.TMP exist only while those files are rewritten, GIVRO.LCK is the queue's\n"
    "lock; saved screens may go to SAV<n>.TMP in the program's folder, or under\n"
    "$TMPDIR/givromgr-<uid>/ when that is not writable.\n"
    "\n"
    "Keys: the arrows, Enter and Esc in the menus. In Add Files pick a file, type the\n"
    "user's name, press Enter and answer the two questions with Y or N. In Remove Files\n"
    "Space or T tags an entry and Enter removes the tagged ones.\n"
    "\n"
    "Exit status: 0 after Quit, 1 without a usable terminal or when GIVRO.DAT or GIVRO.CFG\n"
    "cannot be opened or created at start-up, 2 for an unknown argument, 10 when a screen\n"
    "cannot be saved or restored or a form is misused (a fault in the program; the screen\n"
    "names it), N after \"Runtime error N\", 128 + the signal after SIGINT, SIGTERM or\n"
    "SIGHUP (Ctrl-C or Esc while the terminal is too small counts as SIGINT).\n"
    "\n"
    "Commands, for scripts (givromgr COMMAND --help tells more): they work on the queue of\n"
    "the door folder DIR, or of the current folder, which must hold GIVRO.CFG; they take\n"
    "the queue's lock GIVRO.LCK as the Manager and the door do (waiting GIVRO_LOCK_WAIT\n"
    "seconds for it, 10 by default), and never open the terminal.\n"
    "  list            one line per entry: number, user, delete-after-sent and can-untag\n"
    "                  (1 or 0), path, separated by tabs; in a path a control character\n"
    "                  shows as \\xHH and a backslash as \\\\. --json: an array of objects\n"
    "                  with index, file, user, delete_after_sent and can_untag, and\n"
    "                  file_bytes (hexadecimal) for a path that is not UTF-8.\n"
    "  add             queues each FILE (made absolute; a regular file, 128 bytes of path\n"
    "                  at most) for NAME (35 characters at most, a-z in capitals): all of\n"
    "                  them or none. --delete-after-sent: deleted once sent; --no-untag:\n"
    "                  the caller cannot untag them.\n"
    "  remove          removes the entries queued for NAME by the door's match rule (only\n"
    "                  those for PATH with --file) and prints how many went.\n"
    "  waiting         prints how many files wait for NAME (or HANDLE with --handle), by\n"
    "                  the door's match rule.\n"
    "  Their exit status: 0 done, 1 failed with a one-line reason on standard error and\n"
    "  nothing changed, 2 for a usage error.\n";

// Kept at namespace scope because Close_Terminal is handed over as a plain function and can
// capture nothing. The screen layer gets only the raw pointer, so this object must outlive its
// use.
std::unique_ptr<platform::TerminalDevice> Terminal;

// A command's output as it comes; 0 or the errno of the write.
int Write_Output(std::string_view text) {
  // A short count is the failure. EIO stands in when errno is still zero, so a failed write never
  // comes back as 0; empty text counts as written.
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size()) return 0;
  return errno != 0 ? errno : EIO;
}

void Close_Terminal() {
  if (Terminal) Terminal->Close();
}

}  // namespace

// Any argument leads to a path that prints and returns without opening the terminal; with none,
// the full-screen Manager starts and main does not return normally.
int main(int argc, char** argv) {
  if (argc > 1) {
    // Only when it is the sole argument. "givromgr --help list" goes on to Run_Command_Line and
    // prints the help of list.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
      std::fputs(Usage, stdout);
      std::fputs(manager::CommandSynopsis, stdout);
      std::fputs(Description, stdout);
      return 0;
    }
    // Together with other words --version is not handled here, and Run_Command_Line refuses it as
    // an unknown option.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
      std::printf("givromgr %s\n", GIVRO_VERSION);
      return 0;
    }
    manager::CommandStreams streams;
    // Lets a command send output while it runs; what it leaves in streams.Out is written after it
    // returns.
    streams.Send_Out = Write_Output;
    const int status = manager::Run_Command_Line(std::vector<std::string>(argv + 1, argv + argc), streams);
    int outError = Write_Output(streams.Out);
    // fwrite may only have filled the buffer, so an error such as a full disk can first show up at
    // the flush.
    if (outError == 0 && std::fflush(stdout) != 0) outError = errno;
    std::fputs(streams.Err.c_str(), stderr);
    // An output that could not be written turns success into 1, but a command that already failed
    // keeps its own status and reason.
    if (outError != 0 && status == 0) {
      std::fprintf(stderr, "givromgr: cannot write the output: %s\n", std::strerror(outError));
      return 1;
    }
    return status;
  }

  platform::Init_Program_Path(argv[0]);
  std::string error;
  platform::TerminalOptions options;
  options.Name = "GIVRO Manager";
  // Lets a terminal of 24 rows leave out a row that holds only pattern, so the hint line stays
  // visible.
  options.SpareRow = manager::SpareDesktopRow;
  options.Centred = true;
  Terminal = platform::TerminalDevice::Open(options, error);
  if (!Terminal) {
    // Still an ordinary terminal at this point, so the reason can go straight to standard error.
    std::fprintf(stderr, "givromgr: %s\n", error.c_str());
    return ExitNoTerminal;
  }
  // The device is installed before the console and the ui parts start below, and Close_Terminal
  // and the signal handler are registered before anything is drawn.
  platform::Install_Screen_Device(Terminal.get());
  ui::Set_End_Procedure(Close_Terminal);
  // Follows the shell's convention for signals: SIGINT, number 2, ends with 130 and SIGTERM,
  // number 15, with 143.
  Terminal->Set_Termination_Handler([](int signal) { ui::End_Program(128 + signal); });
  // "Runtime error N" belongs on the restored terminal, after the screen is cleared.
  platform::Set_Fatal_Stop_Hook([](int, std::uint16_t) {
    // Clearing the screen needs the terminal still open, so the exit handler must run before
    // Close_Terminal.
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
  // Draws the desktop and opens the queue and configuration files. It reports failures in ui boxes
  // and may end the program, so all the parts above must be started first.
  manager::Start_Manager();
  // Declared noreturn: the program ends through ui::End_Program or a fatal stop, so no return
  // statement follows.
  manager::Run_Main_Loop();
}
