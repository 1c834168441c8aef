/*
 * Checks that saved screens come back cell for cell, whether a save is held in memory or in a SAV
 * file on disk. Tests paint a pattern, keep a snapshot, push, paint over the page and pop, so a
 * cell that is not restored shows as a difference. Forced free memory decides where a save goes,
 * and injected faults make a chosen file step fail. Cases that end the program or change the user
 * run in a child process.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/file_faults.h"
#include "platform/free_memory.h"
#include "tests/ui/ui_fixture.h"
#include "ui/boxes.h"
#include "ui/framework.h"
#include "ui/save_stack.h"

namespace ui {
namespace {

using SaveStackTest = UiTest;

// Lays the page out as the save file has it, character then attribute for each cell, so that the
// file can be compared byte for byte.
std::string Page_Bytes() {
  std::string bytes;
  for (const platform::TextCell& cell : UiTest::Snapshot()) {
    bytes += static_cast<char>(cell.Char);
    bytes += static_cast<char>(cell.Attr);
  }
  return bytes;
}

TEST_F(SaveStackTest, PopsRestoreEveryCellInReverseOrder) {
  Paint_Pattern(1);
  const auto first = Snapshot();
  Push_Screen();
  Open_Window(10, 5, 30, 9, 11, 0, 7, 0, "!One", 15, 0);
  Show_Hint("over the hint line");
  const auto second = Snapshot();
  Push_Screen();
  Paint_Pattern(2);
  // Depth is the next free slot, 1 on an empty stack: two saves leave 3.
  EXPECT_EQ(SaveStack.Depth, 3);

  Pop_Screen();
  EXPECT_TRUE(Same_Cells(second, Snapshot()));
  Pop_Screen();
  EXPECT_TRUE(Same_Cells(first, Snapshot()));
  EXPECT_EQ(SaveStack.Depth, 1);

  Pop_Screen();  // nothing saved: the screen stays as it is
  EXPECT_TRUE(Same_Cells(first, Snapshot()));
  EXPECT_EQ(SaveStack.Depth, 1);
}

TEST_F(SaveStackTest, TenSavesStayInMemoryAndTheEleventhGoesToAFileInTheProgramFolder) {
  std::vector<std::vector<platform::TextCell>> saved;
  std::string eleventh;
  for (int k = 1; k <= 11; ++k) {
    Paint_Pattern(k);
    saved.push_back(Snapshot());
    if (k == 11) eleventh = Page_Bytes();
    Push_Screen();
  }
  for (int k = 1; k <= 10; ++k) {
    EXPECT_FALSE(SaveStack.Slots[k].InFile) << k;
    EXPECT_FALSE(std::filesystem::exists(Program_Folder() + "SAV" + std::to_string(k) + ".TMP")) << k;
  }
  EXPECT_TRUE(SaveStack.Slots[11].InFile);
  EXPECT_EQ(SaveStack.Slots[11].FileName, Program_Folder() + "SAV11.TMP");
  EXPECT_EQ(test_support::Read_File(Program_Folder() + "SAV11.TMP"), eleventh);

  Paint_Pattern(99);
  for (int k = 11; k >= 1; --k) {
    Pop_Screen();
    EXPECT_TRUE(Same_Cells(saved[static_cast<std::size_t>(k - 1)], Snapshot())) << "slot " << k;
  }
  // The file stays for the next save into its slot.
  EXPECT_TRUE(std::filesystem::exists(Program_Folder() + "SAV11.TMP"));
}

TEST_F(SaveStackTest, ShortMemorySendsEvenTheFirstSaveToAFile) {
  // The limit itself counts as enough: with exactly this much free the save stays in memory, with
  // one less it goes to a file.
  platform::Set_Free_Memory_For_Test(SaveMemoryNeeded);
  Push_Screen();
  EXPECT_FALSE(SaveStack.Slots[1].InFile);
  Pop_Screen();

  platform::Set_Free_Memory_For_Test(SaveMemoryNeeded - 1);
  Paint_Pattern(3);
  const auto before = Snapshot();
  Push_Screen();
  EXPECT_TRUE(SaveStack.Slots[1].InFile);
  EXPECT_EQ(test_support::Read_File(Program_Folder() + "SAV1.TMP").size(), SaveBytes);
  Paint_Pattern(4);
  Pop_Screen();
  EXPECT_TRUE(Same_Cells(before, Snapshot()));
}

TEST_F(SaveStackTest, SlotOnceInAFileIsLaterRestoredFromMemory) {
  platform::Set_Free_Memory_For_Test(100);
  Push_Screen();
  Pop_Screen();
  platform::Set_Free_Memory_For_Test(std::nullopt);

  Paint_Pattern(5);
  const auto before = Snapshot();
  // Slot 1 again, now in memory. The push has to clear the slot's InFile, or the pop would read
  // the file left above.
  Push_Screen();
  // The old file is stale now; reading it would show.
  Paint_Pattern(6);
  Push_Screen();
  Pop_Screen();
  EXPECT_FALSE(SaveStack.Slots[1].InFile);
  Pop_Screen();
  EXPECT_TRUE(Same_Cells(before, Snapshot()));
}

// Set by the death tests' end procedure, which reports on standard error what the user saw.
platform::HeadlessDevice* BoxDevice = nullptr;

// Looks at two pages: the one the device last showed, where the box should still stand, and the
// program's own, which should be cleared by now. The result goes to standard error because that is
// what EXPECT_EXIT matches.
void Report_End() {
  const bool boxShown = BoxDevice->Shown_Page().Row_Text(13).find("Press any key") != std::string::npos;
  const bool cleared = console::Screen_Page().Row_Text(13) == std::string(80, ' ');
  std::fprintf(stderr, "box %s, page %s, depth %d\n", boxShown ? "shown" : "missing", cleared ? "cleared" : "left",
               SaveStack.Depth);
}

TEST_F(SaveStackTest, FailuresShowTheirBoxAndEndWithCodeTen) {
  const struct {
    const char* Name;
    std::function<void()> Run;
    int Code;
    const char* Stderr;
  } cases[] = {
      {"overflow",
       [] {
         for (int k = 1; k <= 50; ++k) Push_Screen();
       },
       // Slots 1 to 49 took their saves; only the fiftieth push was refused.
       10, "box shown, page cleared, depth 50\ngivromgr: Screen save stack overflow\n"},
      {"create",
       [] {
         platform::Set_Free_Memory_For_Test(0);
         platform::Fail_File_Step(platform::FileStep::Create, 1, 0, "SAV1.TMP");
         Push_Screen();
       },
       10, "box shown, page cleared, depth 1\ngivromgr: Cannot open temporary file for writing\n"},
      {"open on pop",
       [] {
         platform::Set_Free_Memory_For_Test(0);
         Push_Screen();
         // Armed after the push, so the save itself succeeds and the failure falls on the pop.
         platform::Fail_File_Step(platform::FileStep::Open, 1, 0, "SAV1.TMP");
         Pop_Screen();
       },
       10, "box shown, page cleared, depth 1\ngivromgr: Cannot open temporary file for reading\n"},
      {"write", [] {
         // A failed write or read ends with 101 or 100 instead, and the pattern is anchored at
         // both ends, so no line from Report_End may come before or after.
         platform::Set_Free_Memory_For_Test(0);
         platform::Fail_File_Step(platform::FileStep::Write, 1, 0, "SAV1.TMP");
         Push_Screen();
       },
       101, "^Runtime error 101\n[a-z_]+: cannot write /.*/SAV1.TMP: No space left on device\n$"},
      {"read", [] {
         platform::Set_Free_Memory_For_Test(0);
         Push_Screen();
         platform::Fail_File_Step(platform::FileStep::Read, 1, 0, "SAV1.TMP");
         Pop_Screen();
       },
       100, "^Runtime error 100\n[a-z_]+: cannot read /.*/SAV1.TMP: the file ends before a whole record\n$"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The child process keeps the device pointer, end procedure and armed fault to itself, so no
    // case passes them on to the next.
    EXPECT_EXIT(
        {
          BoxDevice = &device_;
          Paint_Pattern();
          Set_End_Procedure(Report_End);
          device_.Queue_Scan(59);  // the box's key: F1, taken whole
          c.Run();
        },
        ::testing::ExitedWithCode(c.Code), c.Stderr);
  }
}

TEST_F(SaveStackTest, ReadOnlyProgramFolderSendsScreenFilesToThePrivateFolder) {
  test_support::TempFolder tmp;
  // Writable for everyone, because a child that gives up root must still create its folder here.
  ASSERT_EQ(chmod(tmp.Path().c_str(), 0777), 0);
  ASSERT_EQ(chmod(Program_Folder().c_str(), 0555), 0);
  // The exit code names the step that failed: 98 could not give up root, 97 file not in the
  // private folder, 96 cells not restored. setgid comes before setuid, because without root the
  // group could no longer be changed.
  EXPECT_EXIT(
      {
        // Root may write into any folder, so the check runs as a user that may not.
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(98);
        setenv("TMPDIR", tmp.Path().c_str(), 1);
        platform::Set_Free_Memory_For_Test(0);
        Paint_Pattern(7);
        const auto before = Snapshot();
        Push_Screen();
        const std::string expected = tmp / ("givromgr-" + std::to_string(getuid()) + "/SAV1.TMP");
        if (SaveStack.Slots[1].FileName != expected || !std::filesystem::exists(expected)) _exit(97);
        Paint_Pattern(8);
        Pop_Screen();
        _exit(Same_Cells(before, Snapshot()) ? 0 : 96);
      },
      ::testing::ExitedWithCode(0), "");
  ASSERT_EQ(chmod(Program_Folder().c_str(), 0700), 0);
  EXPECT_FALSE(std::filesystem::exists(Program_Folder() + "SAV1.TMP"));
}

TEST_F(SaveStackTest, PrivateFolderIsUsedOnlyWhenItIsThisUsersOwn) {
  test_support::TempFolder tmp;
  const char* old = std::getenv("TMPDIR");
  // Copied, since setenv may overwrite the text getenv points to.
  const std::string saved = old != nullptr ? old : "";
  setenv("TMPDIR", tmp.Path().c_str(), 1);
  const std::string folder = tmp / ("givromgr-" + std::to_string(getuid()));

  EXPECT_EQ(Private_Save_Folder(), folder + "/");
  struct stat st {};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(Private_Save_Folder(), folder + "/");  // there already: still ours

  std::filesystem::remove(folder);
  // A link at that name is refused even though it leads to a folder of this user; so is a plain
  // file.
  std::filesystem::create_directory_symlink(tmp.Path(), folder);
  EXPECT_EQ(Private_Save_Folder(), "");
  std::filesystem::remove(folder);
  test_support::Write_File(folder, "");
  EXPECT_EQ(Private_Save_Folder(), "");
  std::filesystem::remove(folder);
  // Giving a folder to another user takes root, so this case is left out for other users.
  if (getuid() == 0) {
    std::filesystem::create_directory(folder);
    ASSERT_EQ(chown(folder.c_str(), 12345, 12345), 0);
    EXPECT_EQ(Private_Save_Folder(), "");
  }

  // An unset TMPDIR is not the same as an empty one, so it is unset again.
  if (old != nullptr) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

}  // namespace
}  // namespace ui
