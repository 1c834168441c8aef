// The save stack's failures and its private folder on a POSIX system.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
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

// Set by the death tests' end procedure, which reports on standard error what the user saw.
platform::HeadlessDevice* BoxDevice = nullptr;

// Runs while the program ends and puts what the user was left with on standard error, where the
// death tests match it. Two pages are read: the device's shown page, which should still hold the
// box on row 13, and the program's own page, whose row 13 should already be 80 blanks.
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
         // Depth starts at 1 and names the next free slot, so 49 pushes bring it to 50 and the
         // refused one leaves it there.
         for (int k = 1; k <= 50; ++k) Push_Screen();
       },
       // Slots 1 to 49 took their saves; only the fiftieth push was refused.
       10, "box shown, page cleared, depth 50\ngivromgr: Screen save stack overflow\n"},
      {"create",
       [] {
         // With no free memory even slot 1 is saved to a file, so the very first push meets the
         // fault. Depth 1 in the expected text shows that a failed save is not counted.
         platform::Set_Free_Memory_For_Test(0);
         platform::Fail_File_Step(platform::FileStep::Create, 1, 0, "SAV1.TMP");
         Push_Screen();
       },
       10, "box shown, page cleared, depth 1\ngivromgr: Cannot open temporary file for writing\n"},
      {"open on pop",
       [] {
         platform::Set_Free_Memory_For_Test(0);
         Push_Screen();
         // Armed between push and pop, so that the save itself succeeds. The push left depth 2;
         // the expected 1 means the pop has lowered it before the file is opened.
         platform::Fail_File_Step(platform::FileStep::Open, 1, 0, "SAV1.TMP");
         Pop_Screen();
       },
       10, "box shown, page cleared, depth 1\ngivromgr: Cannot open temporary file for reading\n"},
      {"write", [] {
         platform::Set_Free_Memory_For_Test(0);
         // Here the create works and the write fails. That ends as a runtime error: the pattern is
         // anchored at both ends, so a line from Report_End would break the match.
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
    // Each case dies in a child process, so its fault, memory setting and end procedure do not
    // reach the next case. The key is queued before Run because the box waits for one.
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
  // The child may run as user 65534, who must be able to make a folder in here.
  ASSERT_EQ(chmod(tmp.Path().c_str(), 0777), 0);
  ASSERT_EQ(chmod(Program_Folder().c_str(), 0555), 0);
  // The exit code tells which step failed: 98 giving up root, 97 the file's place, 96 the restored
  // cells. The group is changed before the user, since a process that is no longer root may not
  // change it. The expected folder name is built after that, so it carries the new user's number.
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
  // Write permission comes back so that the folder's contents can be deleted. EXPECT_EXIT does not
  // stop the test, so this runs even when the child failed.
  ASSERT_EQ(chmod(Program_Folder().c_str(), 0700), 0);
  EXPECT_FALSE(std::filesystem::exists(Program_Folder() + "SAV1.TMP"));
}

TEST_F(SaveStackTest, PrivateFolderIsUsedOnlyWhenItIsThisUsersOwn) {
  test_support::TempFolder tmp;
  const char* old = std::getenv("TMPDIR");
  // Copied because setenv may invalidate the pointer that getenv returned.
  const std::string saved = old != nullptr ? old : "";
  setenv("TMPDIR", tmp.Path().c_str(), 1);
  const std::string folder = tmp / ("givromgr-" + std::to_string(getuid()));

  // The temporary folder is empty, so this first call has to create the private folder.
  EXPECT_EQ(Private_Save_Folder(), folder + "/");
  struct stat st {};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(Private_Save_Folder(), folder + "/");  // there already: still ours

  std::filesystem::remove(folder);
  // The link leads to a real folder that this user made, so a check that followed it could accept
  // it; the link itself must be refused.
  std::filesystem::create_directory_symlink(tmp.Path(), folder);
  EXPECT_EQ(Private_Save_Folder(), "");
  std::filesystem::remove(folder);
  test_support::Write_File(folder, "");
  EXPECT_EQ(Private_Save_Folder(), "");
  std::filesystem::remove(folder);
  // Giving a folder to another user takes root, so this case is skipped for other users.
  if (getuid() == 0) {
    std::filesystem::create_directory(folder);
    ASSERT_EQ(chown(folder.c_str(), 12345, 12345), 0);
    EXPECT_EQ(Private_Save_Folder(), "");
  }

  // The environment belongs to the whole process. A variable that was not set is removed again, as
  // an empty one is not the same.
  if (old != nullptr) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

}  // namespace
}  // namespace ui
