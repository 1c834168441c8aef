#include "manager/main_menu.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string_view>

#include "manager/add_files.h"
#include "manager/configure.h"
#include "manager/manager_state.h"
#include "manager/remove_files.h"
#include "platform/fatal_stop.h"
#include "platform/own_file.h"
#include "platform/record_file.h"
#include "queue/queue_lock.h"
#include "ui/boxes.h"
#include "ui/framework.h"
#include "ui/keys.h"
#include "ui/menu_bar.h"
#include "ui/screen.h"

namespace manager {
namespace {

struct ItemRow {
  int Bar;
  const char* Text;
  const char* Hint;
  ui::MenuAction Action;
};

constexpr std::array<const char*, 3> BarTitles = {"Main", "Files", "Configure"};

// The colour items come third to sixth in "Configure": their shared action tells them
// apart by that number.
constexpr std::array<ItemRow, 10> Items = {{
    {1, "About", "Some info about this little program", About_Box},
    {1, "Quit", "Leave GIVRO Manager", Quit_Manager},
    {2, "Add Files", "Add files to the GIVRO list", Add_Files},
    {2, "Remove Files", "Remove files from the GIVRO list", Remove_Files},
    {3, "ANSi Path", "Which ANSi file should be displayed to the user", Configure_Ansi_Path},
    {3, "DSZ Path", "Path to DSZ.COM", Configure_Dsz_Path},
    {3, "Text Color", "Set the color of all normal text displayed", Configure_Color},
    {3, "Normal Filename Color", "Set the color of all filenames displayed", Configure_Color},
    {3, "Tagged Filename Color", "Set the color of all tagged filenames displayed", Configure_Color},
    {3, "Menubar Color", "Set the color of the menubar", Configure_Color},
}};

constexpr std::array<std::string_view, 8> AboutLines = {
    "                             ",
    "        GIVRO Manager        ",
    "                             ",
    "                             ",
    " This program is used to add ",
    " and remove files from the   ",
    " GIVRO file/user list.       ",
    "                             ",
};

}  // namespace

void Fill_Menu_Tree() {
  for (std::size_t bar = 0; bar < BarTitles.size(); ++bar) {
    ui::MenuTree[bar + 1].Title = BarTitles[bar];
    ui::MenuTree[bar + 1].Hint.clear();
  }
  std::array<int, ui::MenuBarCount + 1> next{};
  for (const ItemRow& item : Items) {
    ui::MenuEntry& entry = ui::MenuTree[item.Bar].Items[++next[item.Bar]];
    entry.Text = item.Text;
    entry.Hint = item.Hint;
    entry.Action = item.Action;
  }
}

void About_Box() {
  ui::Open_Window(25, 8, 55, 17, 11, 0, 7, 0, "!About", 15, 0);
  for (std::size_t i = 0; i < AboutLines.size(); ++i)
    ui::Put_Text(AboutLines[i], 7, 0, 26, 9 + static_cast<int>(i));
  ui::Show_Hint("Press a key to continue");
  ui::Wait_Key();
}

void Quit_Manager() {
  ui::Show_Hint("Press 'Y' if you want to quit or 'N' if you don't want to quit.");
  ui::Open_Window(27, 11, 53, 15, 11, 0, 7, 0, "!Quit", 15, 0);
  ui::Put_Text("Are you sure? [Y/n]", 7, 0, 31, 13);
  for (;;) {
    const ui::KeyPress press = ui::Read_Key_Press();
    // An extended key answers nothing: its scan code is no letter.
    if (press.Extended) continue;
    const std::uint8_t key = ui::Up_Case_437(press.Code);
    if (key == ui::CharEsc || key == 'N') return;
    if (key == ui::CharEnter || key == 'Y') break;
  }

  ManagerStateRecord& state = Manager();
  // A config file that may not be written keeps the sysop here, with nothing lost.
  if (!Write_Config_File()) return;
  platform::Fatal_If(state.QueueFile.Close());
  // Normally nothing is there: only a rewrite that stopped half-way leaves a temporary
  // file. Another program's rewrite may be running, so only under the lock, never waiting.
  queue::QueueLock lock;
  if (lock.Acquire("", queue::LockKind::Exclusive, std::chrono::milliseconds(0)) == queue::LockOutcome::Held)
    platform::Remove_Leftovers("", queue::TempQueueFilePrefix, queue::TempQueueFileSuffix, 0);
  // The screen is left cleared in (7, 0) with the cursor back, as the exit handler leaves it.
  ui::Run_Exit_Handler();
  ui::End_Program(0);
}

void Run_Main_Loop() {
  for (;;) {
    const int bar = ui::Menu_Bar_Select();
    ui::Menu_Pull_Down(bar);
  }
}

}  // namespace manager
