#include <gtest/gtest.h>

#include <string>

#include "manager/main_menu.h"
#include "manager/manager_state.h"
#include "tests/manager/manager_fixture.h"
#include "ui/menu_bar.h"

namespace manager_test {
namespace {

using MenuTest = ManagerTest;

bool Same_Cells(const platform::TextPage& a, const platform::TextPage& b) {
  for (int row = 1; row <= 25; ++row)
    for (int x = 1; x <= 80; ++x)
      if (a.At(x, row).Char != b.At(x, row).Char || a.At(x, row).Attr != b.At(x, row).Attr) return false;
  return true;
}

TEST_F(MenuTest, AboutWaitsForOneKeyAndQuitDeclinedRestoresThePullDown) {
  Start_With_Config();
  platform::TextPage aboutSelected, quitSelected;
  std::string title, nameLine, hint, question;
  bool aboutGone = false, quitGone = false;
  Then([&] {
    aboutSelected = Shown_Page();
    Keys({Enter});
  });
  Then([&] {
    title = Shown(8, 27, 33);
    nameLine = Shown(10, 26, 54);
    hint = Shown(25, 2, 24);
    Keys({Key('x')});
  });
  Then([&] {
    aboutGone = Same_Cells(Shown_Page(), aboutSelected);
    Keys({Down});
  });
  Then([&] {
    quitSelected = Shown_Page();
    Keys({Enter});
  });
  Then([&] {
    question = Shown(13, 31, 49);
    Keys({Key('n')});
  });
  Then([&] {
    quitGone = Same_Cells(Shown_Page(), quitSelected);
    Keys({Esc});
  });
  ui::Menu_Pull_Down(1);

  EXPECT_EQ(title, " About ");
  EXPECT_EQ(nameLine, "        GIVRO Manager        ");
  EXPECT_EQ(hint, "Press a key to continue");
  EXPECT_TRUE(aboutGone) << "one key ends About and the pull-down is back with About selected";
  EXPECT_EQ(question, "Are you sure? [Y/n]");
  EXPECT_TRUE(quitGone);
  EXPECT_EQ(ui::MenuState.RememberedItem[1], 2);
}

// The whole menu as the sysop drives it: every item of Files and Configure runs and
// returns, Remove Files removes the tagged entry, and Quit ends the program.
TEST_F(MenuTest, MainLoopRunsEveryItemAndEndsWithQuit) {
  const std::vector<std::string> records = Write_Queue(3);
  Write("GIVRO.CFG", std::string(queue::ConfigRecord::Bytes, '\x01'));
  EXPECT_EXIT(
      {
        Allow_End();
        manager::Start_Manager();
        Keys({Right, Enter,                          // Files
              Enter, Esc, Key('x'),                  // Add Files: the picker left, its box
              Down, Enter, Space, Enter,             // Remove Files: the first entry goes
              Right,                                 // Configure
              Enter, Esc, Down, Enter, Esc,          // the two path pickers, cancelled
              Down, Enter, Esc, Down, Enter, Esc,    // the four colour choosers, left
              Down, Enter, Esc, Down, Enter, Esc,
              Esc, Right, Enter,                     // back on the bar, round to Main
              Enter, Key('x'),                       // About
              Down, Enter, Key('y')});               // Quit
        manager::Run_Main_Loop();
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(File("GIVRO.DAT"), records[1] + records[2]);
  EXPECT_EQ(File("GIVRO.CFG"), std::string(queue::ConfigRecord::Bytes, '\x01'));
}

}  // namespace
}  // namespace manager_test
