/*
 * Runs the Configure pull-down's colour chooser and path pickers with scripted keys and checks the
 * config record they leave, in memory or as Quit writes it. Configure_Color takes the colour it
 * edits from the remembered item of the Configure menu, so a test that calls it directly sets that
 * item first. Then steps look at the screen while a chooser is open and queue its next keys. A
 * cancelled choice must leave the record as it was.
 */
#include "manager/configure.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "manager/main_menu.h"
#include "manager/manager_state.h"
#include "tests/manager/manager_fixture.h"
#include "ui/file_picker.h"
#include "ui/menu_bar.h"
#include "ui/screen.h"
#include "platform/file_names.h"

namespace manager_test {
namespace {

using ConfigureTest = ManagerTest;

constexpr int ConfigureBar = 3;
constexpr int TextColorItem = 3;

std::string Config_With(const queue::ConfigRecord& config) {
  const queue::ConfigBytes bytes = queue::Encode_Config(config);
  return {bytes.begin(), bytes.end()};
}

TEST_F(ConfigureTest, ColorChooserStoresOnlyAnAcceptedPairOfTwoColours) {
  // Pairs are foreground, then background. {14, 6} shows the edges: Right goes to 15 and the
  // second Right stays there, Down goes to 7 and the second Down stays. A pair outside 0-15 and
  // 0-7 opens on 7 and 0 but is replaced only when Enter accepts it.
  const struct {
    const char* Name;
    queue::ColorPair Stored;
    std::vector<platform::BiosKey> Keys;
    queue::ColorPair Result;
  } cases[] = {
      {"fresh: Enter refused on black on black", {0, 0}, {Enter, Right, Enter}, {1, 0}},
      {"no wrap below 0", {0, 0}, {Left, Up, Right, Enter}, {1, 0}},
      {"no wrap above 15 and 7", {14, 6}, {Right, Right, Down, Down, Enter}, {15, 7}},
      {"out of range opens on 7 and 0", {16, 8}, {Enter}, {7, 0}},
      {"Esc after moving keeps the pair", {3, 4}, {Right, Down, Esc}, {3, 4}},
      {"Esc keeps an out-of-range pair", {200, 9}, {Left, Esc}, {200, 9}},
      {"other keys are ignored", {3, 4}, {Key('x'), Key('6'), test_support::Scan(59), Enter}, {3, 4}},
  };
  Start_With_Config();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    queue::ConfigRecord& config = manager::Manager().Config;
    config.TextColor = c.Stored;
    config.MenuBarColor = {9, 9};
    ui::MenuState.RememberedItem[ConfigureBar] = TextColorItem;
    test_support::Queue_Keys(device_, c.Keys);
    manager::Configure_Color();
    EXPECT_EQ(config.TextColor, c.Result);
    EXPECT_EQ(config.MenuBarColor, (queue::ColorPair{9, 9}));
    // All keys were read, so the chooser did not end early, for instance at the refused first
    // Enter of the fresh case.
    EXPECT_TRUE(device_.Script_Empty());
  }
}

TEST_F(ConfigureTest, ColorChooserDrawsTheGridAndMovesTheMarkers) {
  queue::ConfigRecord stored;
  stored.TaggedNameColor = {16, 8};
  Start_With_Config(Config_With(stored));
  ui::MenuState.RememberedItem[ConfigureBar] = 5;
  Then([&] {
    EXPECT_EQ(Shown(7, 32, 50), "\xD5" + std::string(17, '\xCD') + "\xB8");
    EXPECT_EQ(Shown(17, 32, 32), "\xD4");
    EXPECT_EQ(Shown(9, 34, 49), std::string(16, '\xFE'));
    // Foreground f is at column 34 + f and background b at row 9 + b, each cell in its own
    // colours: foreground 12 on background 5 has attribute 5 * 16 + 12 = 92.
    EXPECT_EQ(Shown_Page().At(34 + 12, 9 + 5).Attr, 5 * 16 + 12);
    EXPECT_EQ(Shown(25, 2, 80),
              ui::Pad_Right("[\x18/\x19/\x1B/\x1A] - Change color  [ESC] - Quit don't save  [\x11\xD9] - Quit and save",
                            ui::HintWidth));
    // Opened on foreground 7 and background 0.
    EXPECT_EQ(Shown(8, 34, 49), std::string(7, ' ') + "\x1F" + std::string(8, ' '));
    EXPECT_EQ(Shown(9, 33, 33), "\x10");
    EXPECT_EQ(Shown_Page().At(41, 8).Attr, 15);
    EXPECT_EQ(Shown_Page().At(33, 9).Attr, 15);
    Keys({Left, Down, Down});
  });
  Then([&] {
    // Left moves the top marker from column 41 to 40, and two Downs move the side marker from row
    // 9 to 11; the blanks show that the old markers are wiped.
    EXPECT_EQ(Shown(8, 34, 49), std::string(6, ' ') + "\x1F" + std::string(9, ' '));
    EXPECT_EQ(Shown(9, 33, 33) + Shown(10, 33, 33) + Shown(11, 33, 33), "  \x10");
    Keys({Esc});
  });
  manager::Configure_Color();
  EXPECT_EQ(manager::Manager().Config.TaggedNameColor, (queue::ColorPair{16, 8}));
}

TEST_F(ConfigureTest, ColorActionIgnoresItemsThatAreNoColours) {
  Start_With_Config();
  const queue::ConfigRecord before = manager::Manager().Config;
  for (int item : {1, 2, 7}) {
    ui::MenuState.RememberedItem[ConfigureBar] = item;
    manager::Configure_Color();  // waits for no key: the fixture would abort
  }
  EXPECT_EQ(manager::Manager().Config, before);
}

// Chosen through the menu as the sysop does it, so the items and the fields they change
// are checked together, in the record Quit writes.
TEST_F(ConfigureTest, NormalFilenameAndMenubarColoursLandAtOffsets6And2) {
  Start_With_Config();
  EXPECT_EXIT(
      {
        Allow_End();
        Keys({Right, Right, Enter,                    // Configure
              Down, Down, Down, Enter, Right, Enter,  // Normal Filename Color: 1 on 0
              Down, Down, Enter, Right, Right, Down, Enter,  // Menubar Color: 2 on 1
              Esc, Right, Enter, Down, Enter, Key('y')});    // Main, Quit
        manager::Run_Main_Loop();
      },
      ::testing::ExitedWithCode(0), "");
  // Foreground comes first in the record too: Menubar 2 on 1 fills bytes 2 and 3, and Normal
  // Filename 1 on 0 sets byte 6 and leaves byte 7 zero. The child process wrote the file, so it
  // can still be read here after the child has ended.
  std::string expected(queue::ConfigRecord::Bytes, '\0');
  expected[2] = 2;
  expected[3] = 1;
  expected[6] = 1;
  EXPECT_EQ(File("GIVRO.CFG"), expected);
}

TEST_F(ConfigureTest, CancelledDszPickerKeepsThePathItShowed) {
  queue::ConfigRecord stored;
  stored.DszPath.Assign("/usr/local/bin/dsz");
  stored.AnsiPath.Assign("/bbs/WELCOME.ANS");
  Start_With_Config(Config_With(stored));
  Write("DSZ.COM", "");
  ui::FilePickerOptions.BoxRows = 6;  // not one of the fields the path pickers set
  std::string hint;
  Then([&] {
    hint = Shown(25, 2, 80);
    Keys({Esc});
  });
  manager::Configure_Dsz_Path();

  EXPECT_EQ(hint, ui::Pad_Right("Current path: /usr/local/bin/dsz", ui::HintWidth));
  EXPECT_EQ(manager::Manager().Config, stored);
  // The options are global and keep their values after the picker closes, so they can be checked
  // here.
  const ui::FilePickerOptionsRecord& options = ui::FilePickerOptions;
  EXPECT_FALSE(options.SpaceToggle);
  EXPECT_FALSE(options.ZoomKey);
  EXPECT_FALSE(options.TypeName);
  EXPECT_FALSE(options.StartLong);
  EXPECT_EQ(options.DirFg, 15);
  EXPECT_EQ(options.FrameFg, 11);
  EXPECT_EQ(options.FrameBg, 0);
  EXPECT_EQ(options.BarFg, 1);
  EXPECT_EQ(options.BarBg, 7);
  EXPECT_EQ(options.ListFg, 7);
  EXPECT_EQ(options.FrameStyle, 2);
  EXPECT_EQ(options.BoxRows, 6);
}

TEST_F(ConfigureTest, ChosenWelcomeScreenIsStoredWithItsFolder) {
  Start_With_Config();
  Write("welcome.ans", "\x1b[0m");
  Keys({Right, Enter});  // past ".." onto the one match
  manager::Configure_Ansi_Path();
  char buffer[4096];
  ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
  // The name is stored as it stands on disk, small letters kept, with the full folder in front.
  EXPECT_EQ(manager::Manager().Config.AnsiPath.Str(), std::string(buffer) + platform::Path_Separator() + "welcome.ans");
  EXPECT_EQ(manager::Manager().Config.DszPath.Len, 0);
}

}  // namespace
}  // namespace manager_test
