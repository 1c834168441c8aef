/*
 * Checks how the name a program was started by becomes its absolute path and home folder.
 * Init_Program_Path takes the name, and Program_Path and Program_Dir then answer from what it
 * settled. Names that lead to the running test executable are kept as named, links included, and
 * others give way to the executable's own path. The current folder and PATH belong to the whole
 * process, so In_Folder sets them around each body and puts them back.
 */
#include "platform/program_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/support/temp_folder.h"

namespace platform {
namespace {

using test_support::TempFolder;

// Runs Body with the current folder set to Folder, and PATH to Path when given.
template <typename Body>
void In_Folder(const std::string& folder, const char* path, Body body) {
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  const char* oldPath = std::getenv("PATH");
  // Copied because the setenv below may invalidate the pointer getenv gave.
  const std::string savedPath = oldPath != nullptr ? oldPath : "";
  ASSERT_EQ(chdir(folder.c_str()), 0);
  if (path != nullptr) setenv("PATH", path, 1);
  body();
  setenv("PATH", savedPath.c_str(), 1);
  ASSERT_EQ(chdir(previous), 0);
}

std::string Running_Executable() {
  char self[4096];
  // readlink writes no terminating zero, so the string is built from the returned length; a
  // failure gives an empty string.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  return n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
}

// The test program stands in for the door: bin/givro links to it, door/givro to bin/givro.
TEST(ProgramPathTest, RelativeAndPathSearchedNamesBecomeAbsolute) {
  TempFolder folder;
  ASSERT_EQ(mkdir((folder / "bin").c_str(), 0755), 0);
  ASSERT_EQ(symlink(Running_Executable().c_str(), (folder / "bin/givro").c_str()), 0);
  // A link in a door folder makes that folder the program's home; it is not resolved.
  ASSERT_EQ(mkdir((folder / "door").c_str(), 0755), 0);
  ASSERT_EQ(symlink((folder / "bin/givro").c_str(), (folder / "door/givro").c_str()), 0);

  // The first PATH entry does not exist and must be passed over; the second is the door folder, so
  // a bare givro is found there and not in bin.
  const std::string path = (folder / "nothing:") + folder.Path() + "door";
  In_Folder(folder.Path(), path.c_str(), [&] {
    struct Case {
      std::string Argv0;
      std::string Path;
    };
    for (const Case& c : {Case{"./bin/givro", folder / "bin/givro"},
                          Case{"door//./givro", folder / "door/givro"},
                          Case{"givro", folder / "door/givro"},
                          Case{folder / "bin/givro", folder / "bin/givro"}}) {
      SCOPED_TRACE(c.Argv0);
      Init_Program_Path(c.Argv0.c_str());
      EXPECT_EQ(Program_Path(), c.Path);
      // The folder keeps its closing slash: a path ending in /bin/givro gives one ending in /bin/.
      EXPECT_EQ(Program_Dir(), c.Path.substr(0, c.Path.rfind('/') + 1));
    }
  });
}

TEST(ProgramPathTest, NameThatLeadsElsewhereFallsBackToTheRunningExecutable) {
  TempFolder folder;
  test_support::Write_File(folder / "givro", "#!/bin/sh\n");  // another program of that name
  // Being executable makes the script a real match for a PATH search, so it can be turned down
  // only for not being the running program.
  ASSERT_EQ(chmod((folder / "givro").c_str(), 0755), 0);
  const std::string self = Running_Executable();
  ASSERT_FALSE(self.empty());
  In_Folder(folder.Path(), folder.Path().c_str(), [&] {
    // In turn: a name found nowhere, one found on PATH, one found in the current folder, and no
    // name.
    for (const char* argv0 : {"not-on-path", "givro", "./givro", ""}) {
      SCOPED_TRACE(argv0);
      Init_Program_Path(argv0);
      EXPECT_EQ(Program_Path(), self);
      EXPECT_EQ(Program_Dir(), self.substr(0, self.rfind('/') + 1));
    }
  });
}

TEST(ProgramPathTest, AbsolutePathKeepsDotDotAndFolderMarks) {
  EXPECT_EQ(Absolute_Path("/a/./b//c/"), "/a/b/c/");
  // The .. stays because, if /a is a link, /a/../b need not be /b.
  EXPECT_EQ(Absolute_Path("/a/../b"), "/a/../b");
  EXPECT_EQ(Absolute_Path("/"), "/");
}

}  // namespace
}  // namespace platform
