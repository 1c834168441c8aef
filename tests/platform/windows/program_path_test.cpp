/*
 * Checks the program's own location, the making of absolute paths and the search along PATH. The
 * last test changes the current folder and PATH, which belong to the whole process, so it saves
 * both and puts them back at the end.
 */
#include "platform/program_path.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>

#include "platform/file_names.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

using test_support::TempFolder;

TEST(ProgramPathTest, IsWhereTheSystemStartedTheProgramFrom) {
  Init_Program_Path("somewhere/else");  // argv[0] has no say on Windows
  const std::string& path = Program_Path();
  ASSERT_TRUE(Is_Absolute(path)) << path;
  EXPECT_TRUE(path.ends_with("\\platform_tests.exe")) << path;
  // The folder keeps its last backslash, hence the + 1.
  EXPECT_EQ(Program_Dir(), path.substr(0, path.rfind('\\') + 1));
  EXPECT_EQ(Program_Short_Name(), "platform_tests");
}

TEST(ProgramPathTest, AbsolutePathReadsPathsAsTheSystemDoes) {
  struct Case {
    const char* Path;
    const char* Absolute;
  };
  // Doubled separators and "." parts vanish, ".." takes the part before it, and a closing
  // separator stays.
  for (const Case& c : {Case{"C:/a/./b//c/", "C:\\a\\b\\c\\"}, Case{"C:\\a\\..\\b", "C:\\b"},
                        Case{"C:\\", "C:\\"}, Case{"c:\\x\\.", "c:\\x\\"},
                        Case{"\\\\server\\share\\f.zip", "\\\\server\\share\\f.zip"}}) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(Absolute_Path(c.Path), c.Absolute);
  }
}

TEST(ProgramPathTest, RelativePathsAndPathSearchStartFromTheCurrentFolder) {
  TempFolder folder;
  std::string previous;
  ASSERT_TRUE(Current_Folder(previous));
  ASSERT_TRUE(SetCurrentDirectoryA(folder.Path().c_str()));
  std::string here;
  EXPECT_TRUE(Current_Folder(here));
  EXPECT_EQ(With_Separator(here), Absolute_Path("."));
  EXPECT_EQ(Absolute_Path("sub\\f.zip"), With_Separator(here) + "sub\\f.zip");

  test_support::Write_File(folder / "tool.exe", "MZ");
  test_support::Write_File(folder / "notes.txt", "");
  const char* oldPath = std::getenv("PATH");
  const std::string saved = oldPath != nullptr ? oldPath : "";
  // The search has to pass over a folder without the program and take the quotes off the next one.
  _putenv_s("PATH", ("C:\\nowhere;\"" + folder.Path() + "\"").c_str());
  EXPECT_EQ(Find_On_Path("tool"), With_Separator(here) + "tool.exe");
  // The result keeps the letter case asked for, not the one on disk.
  EXPECT_EQ(Find_On_Path("TOOL.EXE"), With_Separator(here) + "TOOL.EXE");
  EXPECT_EQ(Find_On_Path("notes"), "");  // not a program
  EXPECT_EQ(Find_On_Path("sub\\tool"), "");
  _putenv_s("PATH", saved.c_str());
  // Windows does not remove a folder that is a process's current one, so this comes before
  // TempFolder's destructor.
  ASSERT_TRUE(SetCurrentDirectoryA(previous.c_str()));
}

}  // namespace
}  // namespace platform
