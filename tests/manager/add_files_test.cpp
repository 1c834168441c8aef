/*
 * Drives the Manager's Add Files with scripted keys and compares the queue file, byte for byte,
 * with records built by Expected_Record. A test writes any queue it needs, starts the Manager,
 * queues the keys of an add and then calls Add_Files, which reads them. Where the screen matters,
 * Then steps set up before the call look at it midway and queue the keys that come next; what they
 * saw is checked after the call has returned.
 */
#include "manager/add_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "manager/manager_state.h"
#include "platform/fatal_stop.h"
#include "platform/file_faults.h"
#include "platform/free_memory.h"
#include "platform/record_file.h"
#include "tests/manager/add_files_fixture.h"
#include "tests/manager/manager_fixture.h"
#include "tests/support/environment.h"
#include "tests/support/foreign_lock.h"
#include "ui/menu_bar.h"
#include "ui/pick_list.h"

namespace manager_test {
namespace {


// The blank, hyphen, digit and accented bytes have to come back unchanged. Capitals by code page
// 437 would turn 0x94 into 0x99, and the comparison would then fail.
TEST_F(AddFilesTest, NameInSmallLettersIsStoredInCapitalsWithAccentedLettersAsTyped) {
  Start_With_Config();
  // 0x94 o-umlaut, 0x81 u-umlaut, 0x82 e-acute: only a-z change.
  Add_Keys("j\x94rg m\x81ller-\x82t\x82 9", 'y', 'n');
  manager::Add_Files();
  EXPECT_EQ(Queue(), Expected_Record(pickedPath_, "J\x94RG M\x81LLER-\x82T\x82 9", true, false));
}

TEST_F(AddFilesTest, AnswersAndNamesReachTheNewLastRecord) {
  struct Case {
    const char* Typed;
    char Delete, Untag;
    const char* Stored;
    bool DeleteAfterSent, CanUntag;
  };
  // The last name is 39 characters long: 26 letters and the digits 0 to 8 fill the 35 places, so
  // 9xyz is dropped, and the Enter after it still ends the field.
  const Case cases[] = {
      {"", 'N', 'N', "", false, false},  // Enter at once: an empty name
      {"guest", 'n', 'y', "GUEST", false, true},
      {"Sysop", 'Y', 'Y', "SYSOP", true, true},
      // Typing stops at the field's 35 places.
      {"abcdefghijklmnopqrstuvwxyz0123456789xyz", 'n', 'n', "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678", false, false},
  };
  // Two entries are there first, so each add has to leave them alone and go behind them; expected
  // grows by one record per case and is compared with the whole file each time.
  const std::vector<std::string> records = Write_Queue(2);
  Start_With_Config();
  std::string expected = records[0] + records[1];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    Add_Keys(c.Typed, c.Delete, c.Untag);
    manager::Add_Files();
    expected += Expected_Record(pickedPath_, c.Stored, c.DeleteAfterSent, c.CanUntag);
    EXPECT_EQ(Queue(), expected);
  }
}

TEST_F(AddFilesTest, TheSameAddTwiceGivesTwoIdenticalRecords) {
  Start_With_Config();
  for (int i = 0; i < 2; ++i) {
    Add_Keys("bob", 'n', 'y');
    manager::Add_Files();
  }
  const std::string record = Expected_Record(pickedPath_, "BOB", false, true);
  EXPECT_EQ(Queue(), record + record);
}

// A torn last record does not count: the new entry takes its place.
TEST_F(AddFilesTest, TrailingFragmentIsWrittenOver) {
  // One byte, and one byte short of a record, are the shortest and longest tails that are not a
  // whole entry. The new record is longer than either, so no 0xEE may be left in the file.
  for (const std::size_t fragment : {std::size_t{1}, RecordBytes - 1}) {
    SCOPED_TRACE(fragment);
    manager::Reset_Manager();
    const std::vector<std::string> records = Write_Queue(2);
    Write(queue::QueueFileName, records[0] + records[1] + std::string(fragment, '\xEE'));
    Start_With_Config();
    Add_Keys("ann", 'y', 'y');
    manager::Add_Files();
    EXPECT_EQ(Queue(), records[0] + records[1] + Expected_Record(pickedPath_, "ANN", true, true));
  }
}

// The door rewrites the queue by renaming a new file over it while the Manager may hold
// the old one open; a missing queue file is created as at start-up.
TEST_F(AddFilesTest, QueueFileReplacedSinceStartUpIsOpenedAgain) {
  // The Manager starts on three entries, and the file that replaces them holds just one. An append
  // through the handle opened at the start would go to the replaced file, and the record added
  // would be missing from the one the name now leads to.
  const std::vector<std::string> records = Write_Queue(3);
  Start_With_Config();
  Write("GIVRODAT.TMP", records[2]);
  ASSERT_EQ(platform::Rename_File("GIVRODAT.TMP", queue::QueueFileName), 0);
  Add_Keys("cid", 'n', 'n');
  manager::Add_Files();
  const std::string added = Expected_Record(pickedPath_, "CID", false, false);
  EXPECT_EQ(Queue(), records[2] + added);
  EXPECT_TRUE(manager::Manager().QueueFile.Is_Named_By(queue::QueueFileName));
}

TEST_F(AddFilesTest, PickerThatGivesNoFileShowsItsBoxAndAddsNothing) {
  struct Case {
    const char* Name;
    std::function<void()> Arrange;
    const char* Text;
    const char* Title;
  };
  const std::string gone = folder_ / "GONE";
  // The memory case offers one byte less than ScreenRows rows of 160 bytes, which is enough to
  // make the picker refuse.
  std::vector<Case> cases = {
      {"Esc", [this] { Keys({Esc}); }, "Aborted by user - Press any key", ""},
      {"no memory for the picker's screen save",
       [] { platform::Set_Free_Memory_Sequence_For_Test({std::size_t{console::ScreenRows} * 160 - 1}); },
       "Not enough memory - Press any key", " ERROR "}};
  // Windows does not let a process's current folder be removed.
  std::filesystem::create_directory(gone);
  // Finds out whether the platform lets the current folder be removed. The second remove cleans up
  // where the first was refused; with an error code passed, a refusal does not throw.
  ASSERT_EQ(chdir(gone.c_str()), 0);
  std::error_code error;
  const bool removable = std::filesystem::remove(gone, error);
  ASSERT_EQ(chdir(folder_.Path().c_str()), 0);
  std::filesystem::remove(gone, error);
  if (removable)
    cases.push_back({"current folder removed",
                     [&] {
                       std::filesystem::create_directory(gone);
                       ASSERT_EQ(chdir(gone.c_str()), 0);
                       std::filesystem::remove(gone);
                     },
                     "Unexpected error - Press any key", " ERROR "});
  const std::vector<std::string> records = Write_Queue(1);
  Start_With_Config();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string box, title;
    Then([&] {
      box = Shown(13);
      title = Shown(11);
      Keys({Key('x')});
    });
    // The list's settings go back to their defaults whatever the picker says.
    ui::PickListSettings.PickWidth = 50;
    c.Arrange();
    manager::Add_Files();
    // The removed-folder case leaves the process in a folder that is gone, so it has to step back
    // before the next pass.
    ASSERT_EQ(chdir(folder_.Path().c_str()), 0);
    EXPECT_NE(box.find(c.Text), std::string::npos) << box;
    EXPECT_EQ(title.find(" ERROR ") != std::string::npos, *c.Title != '\0') << title;
    EXPECT_EQ(ui::PickListSettings.PickWidth, 0);
    EXPECT_EQ(File(queue::QueueFileName), records[0]);
  }
}

// Run from the Files pull-down as the sysop does: the window over the desktop while the
// name is typed, Esc only beeping, and the pull-down exactly as it was afterwards.
TEST_F(AddFilesTest, NameWindowWhileTheFormRunsAndThePullDownAfter) {
  Start_With_Config();
  platform::TextPage before;
  std::string title, field, fieldAfterEsc;
  std::uint8_t titleAttr = 0, fieldAttr = 0, fillAttr = 0;
  // Starting values that the expectations below do not accept, so a step that never ran shows up
  // as a failure.
  int topLeft = 0, bottomRight = 0, shadowAttr = -1, beepsBefore = 0, beeps = 0;
  bool same = false;
  Then([&] {
    before = Shown_Page();
    beepsBefore = device_.Beeps();
    Keys({Enter});
    Type(Picked);
    Keys({Enter, Key('a'), Key('z'), Esc});
  });
  Then([&] {
    const platform::TextPage& page = Shown_Page();
    title = Shown(11, 24, 38);
    titleAttr = page.At(24, 11).Attr;
    topLeft = page.At(22, 11).Char;
    bottomRight = page.At(59, 13).Char;
    shadowAttr = page.At(60, 12).Attr;
    field = Shown(12, 23, 59);
    fieldAttr = page.At(23, 12).Attr;
    fillAttr = page.At(58, 12).Attr;
    beeps = device_.Beeps();
    Keys({Key('1')});
  });
  Then([&] {
    fieldAfterEsc = Shown(12, 23, 25);
    Keys({Enter, Key('n'), Key('y')});
  });
  Then([&] {
    same = true;
    for (int row = 1; row <= 25; ++row)
      for (int x = 1; x <= 80; ++x)
        same = same && Shown_Page().At(x, row).Char == before.At(x, row).Char &&
               Shown_Page().At(x, row).Attr == before.At(x, row).Attr;
    Keys({Esc});
  });
  ui::Menu_Pull_Down(2);

  EXPECT_EQ(title, " To which user ");
  EXPECT_EQ(titleAttr, 15);
  EXPECT_EQ(topLeft, 213);
  EXPECT_EQ(bottomRight, 190);
  EXPECT_EQ(shadowAttr, 8);  // over the desktop's light grey
  // Columns 23 to 59: two typed letters and 33 fill characters make the 35 places, then comes a
  // blank at 58 and the frame at 59.
  EXPECT_EQ(field, "AZ" + std::string(33, '\xFA') + " \xB3");
  EXPECT_EQ(fieldAttr, 15);  // the field being edited, white on black
  EXPECT_EQ(fillAttr, 7);
  EXPECT_EQ(beeps, beepsBefore + 1);
  EXPECT_EQ(fieldAfterEsc, "AZ1");  // Esc did not end the form
  EXPECT_TRUE(same) << "the Files pull-down is back as it was";
  EXPECT_EQ(Queue(), Expected_Record(pickedPath_, "AZ1", false, true));
}

TEST_F(AddFilesTest, FailingAppendStepIsFatalAndAddsNothing) {
  struct Case {
    platform::FileStep Step;
    const char* Stop;
  };
  const Case cases[] = {
      {platform::FileStep::Size, "stop 5 at 0421"},
      {platform::FileStep::Seek, "stop 5 at 0422"},
      {platform::FileStep::Write, "stop 101 at 0423"},
  };
  const std::vector<std::string> records = Write_Queue(2);
  Start_With_Config();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Stop);
    // Each stop ends a child process, so the hook, the fault and any unused keys go with it and
    // the next case starts from the parent's state. The file on disk is shared, which is why the
    // queue can be compared out here afterwards.
    EXPECT_EXIT(
        {
          platform::Set_Fatal_Stop_Hook([](int code, std::uint16_t site) {
            // EXPECT_EXIT matches this line on stderr against the case's Stop text.
            std::fprintf(stderr, "stop %d at %04X\n", code, site);
            return true;
          });
          platform::Fail_File_Step(c.Step, 1, 0, queue::QueueFileName);
          Add_Keys("dee", 'y', 'y');
          manager::Add_Files();
        },
        ::testing::ExitedWithCode(c.Step == platform::FileStep::Write ? 101 : 5), c.Stop);
    EXPECT_EQ(Queue(), records[0] + records[1]);
  }
}

// Another program changing the queue for longer than the Manager waits: the sysop is told,
// and nothing is written.
TEST_F(AddFilesTest, QueueInUseShowsItsBoxAndAddsNothing) {
  // Keeps the wait for the lock to a tenth of a second. It is unset again below so that later
  // tests in this process do not inherit it.
  setenv("GIVRO_LOCK_WAIT", "0.1", 1);
  const std::vector<std::string> records = Write_Queue(1);
  Start_With_Config();
  test_support::ForeignLock held(folder_ / queue::LockFileName);
  std::string box;
  Then([&] {
    box = Shown(13);
    Keys({Key('x')});
  });
  Add_Keys("dee", 'y', 'y');
  manager::Add_Files();
  unsetenv("GIVRO_LOCK_WAIT");
  EXPECT_NE(box.find("Queue in use by another program, try again"), std::string::npos) << box;
  EXPECT_EQ(Queue(), records[0]);
}

}  // namespace
}  // namespace manager_test
