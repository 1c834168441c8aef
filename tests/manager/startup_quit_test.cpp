/*
 * Drives the Manager's start and its quit question with scripted keys and checks the screen, the
 * files in the test's folder and the exit status. Keys are queued before the call that reads them;
 * a callback given to Then can look at a box that is still waiting and then supply the key that
 * closes it. Where the program is expected to end, the call runs inside EXPECT_EXIT in a child
 * process: memory changed there is lost, and the parent judges by exit status, error text and the
 * files left on disk.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "manager/main_menu.h"
#include "manager/manager_state.h"
#include "platform/file_names.h"
#include "tests/manager/manager_fixture.h"
#include "tests/manager/startup_quit_fixture.h"
#include "ui/menu_bar.h"

namespace manager_test {
namespace {

// What a quit writes when nothing was configured; one quit test also uses it as the old file, so
// that a nonzero byte stands out.
const std::string ZeroConfig(queue::ConfigRecord::Bytes, '\0');

TEST_F(StartupTest, FirstStartCreatesEmptyFilesAsksToConfigureAndQuitWritesZeroRecord) {
  std::string box, top;
  Then([&] {
    box = Shown(13);
    top = Shown(11);
    Keys({Key('x')});
  });
  manager::Start_Manager();

  EXPECT_NE(box.find("New config file created, configure first - Press any key"), std::string::npos) << box;
  // It names the folder the files were made in.
  EXPECT_EQ(top.find(" Folder " + std::filesystem::canonical(folder_.Path()).string() + platform::Path_Separator() + " "), 13u) << top;
  ASSERT_TRUE(Exists("GIVRO.DAT"));
  EXPECT_EQ(File("GIVRO.DAT"), "");
  ASSERT_TRUE(Exists("GIVRO.CFG"));
  EXPECT_EQ(File("GIVRO.CFG"), "");
  EXPECT_EQ(console::Screen_Page().Row_Text(13).substr(33, 13), "GIVRO\xFFManager") << "the box is taken off again";

  EXPECT_EQ(ui::MenuState.TitleColumn[1], 2);
  EXPECT_EQ(ui::MenuState.TitleColumn[2], 8);
  EXPECT_EQ(ui::MenuState.TitleColumn[3], 15);
  // The slots after title 3 and item 6 must be empty, so a menu or item appended to the tree
  // breaks these checks.
  EXPECT_EQ(ui::MenuTree[4].Title, "");
  EXPECT_EQ(ui::MenuTree[3].Items[6].Text, "Menubar Color");
  EXPECT_EQ(ui::MenuTree[3].Items[7].Text, "");

  Quit_And_Save();
  EXPECT_EQ(File("GIVRO.CFG"), ZeroConfig);
  EXPECT_TRUE(No_Config_Temp_File(folder_.Path()));
}

TEST_F(StartupTest, ShortConfigIsEmptiedAtStartAndRewrittenWhole) {
  Write("GIVRO.CFG", std::string(10, '\x05'));
  Then([&] { Keys({Key('x')}); });
  manager::Start_Manager();
  // The start has already emptied the file, so what the quit below leaves, 10 + 256 = 266 bytes,
  // comes from memory alone.
  EXPECT_EQ(File("GIVRO.CFG"), "");

  EXPECT_EXIT(
      {
        Allow_End();
        Keys({Enter});
        manager::Quit_Manager();
      },
      ::testing::ExitedWithCode(0), "");
  // The bytes read before the file was found short stay in the record.
  EXPECT_EQ(File("GIVRO.CFG"), std::string(10, '\x05') + std::string(256, '\0'));
}

TEST_F(StartupTest, FilesThatCannotBeMadeEndTheProgramWithItsBox) {
  struct Case {
    const char* Name;
    std::string Queue;  // written first unless empty
    platform::FileStep Step;
    const char* Path;
    const char* Box;
    const char* Reason;  // on standard error after the box's text
    std::string Config = {};  // written first unless empty
  };
  const std::string entries = As_String(Entry_Bytes("/f/A.ZIP", "SYSOP"));
  const Case cases[] = {
      {"queue can be neither opened nor created", "", platform::FileStep::Create, "GIVRO.DAT", "Can't create datafile",
       "cannot create /.*/GIVRO.DAT: Permission denied"},
      // Creating would empty it, so a queue that is there is never created anew.
      {"queue there but not openable", entries, platform::FileStep::Open, "GIVRO.DAT", "Can't create datafile",
       "cannot open /.*/GIVRO.DAT: No such file"},
      {"config cannot be created", "", platform::FileStep::Create, "GIVRO.CFG", "Error reading config file",
       "cannot create /.*/GIVRO.CFG: Permission denied"},
      // One that is there is named by why it could not be read, not by the create after it.
      {"config there but neither openable nor creatable", "", platform::FileStep::Open, "GIVRO.CFG",
       "Error reading config file", "cannot open /.*/GIVRO.CFG: No such file", "kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::remove((folder_ / "GIVRO.DAT").c_str());
    std::remove((folder_ / "GIVRO.CFG").c_str());
    if (!c.Queue.empty()) Write("GIVRO.DAT", c.Queue);
    if (!c.Config.empty()) Write("GIVRO.CFG", c.Config);
    // Opening GIVRO.DAT fails in every case, but that alone does not end the start when the queue
    // is absent and can be created. Each case adds its own failure, and the one with a config
    // blocks its creation as well.
    EXPECT_EXIT(
        {
          Allow_End();
          platform::Fail_File_Step(platform::FileStep::Open, 1, 0, "GIVRO.DAT");
          platform::Fail_File_Step(c.Step, 1, 0, c.Path);
          if (!c.Config.empty()) platform::Fail_File_Step(platform::FileStep::Create, 1, 0, c.Path);
          // The box must be on the screen while it waits.
          Then([&] {
            // This runs in the child, where a failed EXPECT would not reach the parent; status 99
            // differs from the awaited 1 and so fails the case.
            if (Shown(13).find(std::string(c.Box) + " - Press any key") == std::string::npos) _exit(99);
            Keys({Key('x')});
          });
          manager::Start_Manager();
        },
        ::testing::ExitedWithCode(1), Message_Pattern(std::string("givromgr: ") + c.Box + ": " + c.Reason));
    EXPECT_EQ(File("GIVRO.DAT"), c.Queue);
    EXPECT_EQ(Exists("GIVRO.CFG") ? File("GIVRO.CFG") : "", c.Config);
  }
}

TEST_F(QuitTest, AnswersThatQuitWriteTheConfigurationAndEnd) {
  // The last answer shows that other keys are passed over: x, Space, Down and 1 do nothing, and
  // the y after them ends the program.
  const std::vector<std::vector<platform::BiosKey>> answers = {
      {Key('y')}, {Key('Y')}, {Enter}, {Key('x'), Space, Down, Key('1'), Key('y')}};
  Write("GIVRODAT.TMP", "left by a rewrite that stopped");
  Start_With_Config();
  manager::Manager().Config.MenuBarColor = {14, 1};
  for (std::size_t i = 0; i < answers.size(); ++i) {
    SCOPED_TRACE("answer " + std::to_string(i));
    // The previous round's child replaced the file, so it is reset to zeros; otherwise an answer
    // that writes nothing would still pass.
    Write("GIVRO.CFG", ZeroConfig);
    EXPECT_EXIT(
        {
          Allow_End();
          test_support::Queue_Keys(device_, answers[i]);
          manager::Quit_Manager();
        },
        ::testing::ExitedWithCode(0), "");
    // MenuBarColor {14, 1} lands in bytes 2 and 3 as 0E 01. The length 4 is needed because a
    // literal starting with a zero byte would otherwise make an empty string.
    EXPECT_EQ(File("GIVRO.CFG").substr(0, 4), std::string("\0\0\x0E\x01", 4));
    EXPECT_EQ(File("GIVRO.CFG").size(), queue::ConfigRecord::Bytes);
    EXPECT_FALSE(Exists("GIVRODAT.TMP"));
  }
}

TEST_F(QuitTest, AnswersThatStayReturnWithNothingWritten) {
  const std::vector<std::vector<platform::BiosKey>> answers = {
      {Key('n')}, {Key('N')}, {Esc},
      // An extended key answers nothing, even one whose scan code is the code of 'Y'.
      {platform::BiosKey{0, 'Y'}, Key('n')}};
  Start_With_Config(Sample_Config());
  for (std::size_t i = 0; i < answers.size(); ++i) {
    SCOPED_TRACE("answer " + std::to_string(i));
    std::string question;
    std::string hint;
    Then([&] {
      // Columns 31 to 49 are exactly the 19 characters of the question, so a shifted text fails
      // too.
      question = Shown(13, 31, 49);
      hint = Shown(25, 2, 80);
      test_support::Queue_Keys(device_, answers[i]);
    });
    manager::Quit_Manager();
    EXPECT_EQ(question, "Are you sure? [Y/n]");
    EXPECT_EQ(hint.substr(0, 63), "Press 'Y' if you want to quit or 'N' if you don't want to quit.");
    // An empty script proves that the extended key was read and passed over, with the n after it
    // giving the answer.
    EXPECT_TRUE(device_.Script_Empty());
    EXPECT_EQ(File("GIVRO.CFG"), Sample_Config());
    EXPECT_TRUE(manager::Manager().QueueFile.Is_Open());
  }
}

TEST_F(QuitTest, FailedConfigWriteLeavesTheOldFileAndSaysWhy) {
  struct Case {
    platform::FileStep Step;
    int DosError;
    const char* Report;  // after "Runtime error N"
  };
  // One case for each step of writing the temporary file and moving it over the old one; the
  // injected number must come back both in the error text and as the exit status.
  const Case cases[] = {{platform::FileStep::Create, 4, "cannot create /.*/GIVROCFG\\.[0-9]+\\.TMP: Too many open files"},
                        {platform::FileStep::Write, 101, "cannot write /.*/GIVROCFG\\.[0-9]+\\.TMP: No space left"},
                        {platform::FileStep::Flush, 5, "cannot force to disk /.*GIVROCFG.*: Permission denied"},
                        {platform::FileStep::Close, 5, "cannot close /.*GIVROCFG"},
                        {platform::FileStep::Rename, 5, "cannot rename /.*GIVROCFG"}};
  Start_With_Config(Sample_Config());
  // Makes the record differ from the file, so a save that got through would show in the
  // comparisons below.
  manager::Manager().Config.TextColor = {12, 4};
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::File_Step_Name(c.Step));
    // The name filter GIVROCFG. fits the temporary file but not GIVRO.CFG itself, whose dot stands
    // elsewhere.
    EXPECT_EXIT(
        {
          platform::Fail_File_Step(c.Step, 1, c.DosError, "GIVROCFG.");
          Keys({Key('y')});
          manager::Quit_Manager();
        },
        ::testing::ExitedWithCode(c.DosError),
        Message_Pattern("Runtime error " + std::to_string(c.DosError) + "\n[a-z_]+: " + c.Report));
    EXPECT_EQ(File("GIVRO.CFG"), Sample_Config());
    EXPECT_TRUE(No_Config_Temp_File(folder_.Path()));
  }
}

// A GIVRO.CFG without write right is never replaced, also not by root, who could: the box
// says so and the Manager stays, with the configuration still in memory.
TEST_F(QuitTest, ReadOnlyConfigIsAnErrorNotReplaced) {
  Start_With_Config(Sample_Config());
  manager::Manager().Config.TextColor = {12, 4};
  ASSERT_EQ(chmod((folder_ / "GIVRO.CFG").c_str(), 0444), 0);
  std::string box;
  Keys({Key('y')});
  Then([&] {
    for (int row = 10; row <= 16; ++row) box += Shown(row) + "\n";
    Keys({Key('x')});
  });
  manager::Quit_Manager();
  EXPECT_NE(box.find("GIVRO.CFG is read-only: configuration not saved - Press any key"), std::string::npos) << box;
  EXPECT_EQ(File("GIVRO.CFG"), Sample_Config());
  EXPECT_TRUE(No_Config_Temp_File(folder_.Path()));
  // The outer parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(manager::Manager().Config.TextColor, (queue::ColorPair{12, 4}));
  EXPECT_TRUE(manager::Manager().QueueFile.Is_Open());
}

}  // namespace
}  // namespace manager_test
