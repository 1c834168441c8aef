/*
 * Checks how Windows paths are split into root, folder and name, and how a name is found whatever
 * its letter case. The first two tests work on strings alone; the last one needs a real file.
 */
#include "platform/file_names.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace platform {
namespace {

TEST(FileNamesTest, RootsOfWindowsPaths) {
  struct Case {
    const char* Path;
    std::size_t Root;
    bool Absolute;
  };
  // Root counts characters, including the separator that ends it: "\\server\share\" is 2 + 6 + 1 +
  // 5 + 1 = 15. "D:" has a root of 2 but is not absolute, as it depends on that drive's current
  // folder.
  for (const Case& c : {Case{"C:\\BBS\\FILES\\", 3, true}, Case{"c:/bbs", 3, true}, Case{"C:\\", 3, true},
                        Case{"D:*.ZIP", 2, false}, Case{"D:", 2, false},
                        Case{"\\\\server\\share\\files\\a.zip", 15, true}, Case{"//server/share", 14, true},
                        Case{"\\BBS\\", 1, false}, Case{"BBS\\FILES", 0, false}, Case{"", 0, false},
                        Case{"1:\\x", 0, false}}) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(Root_Length(c.Path), c.Root);
    EXPECT_EQ(Is_Absolute(c.Path), c.Absolute);
  }
}

TEST(FileNamesTest, BothSlashesSeparateAndBackslashIsWritten) {
  EXPECT_EQ(Folder_Part("C:\\BBS\\FILES\\A.ZIP"), "C:\\BBS\\FILES\\");
  EXPECT_EQ(Folder_Part("C:/BBS/FILES/A.ZIP"), "C:/BBS/FILES/");
  EXPECT_EQ(Folder_Part("C:\\BBS/A.ZIP"), "C:\\BBS/");
  EXPECT_EQ(Folder_Part("A.ZIP"), "");
  EXPECT_EQ(With_Separator("C:\\BBS"), "C:\\BBS\\");
  EXPECT_EQ(With_Separator("C:/BBS/"), "C:/BBS/");
  EXPECT_EQ(With_Separator(""), "");
}

TEST(FileNamesTest, ExistingNameFindsAnyLetterCase) {
  test_support::TempFolder folder;
  test_support::Write_File(folder / "givro.cfg", "x");
  const std::string found = Existing_Name(folder.Path(), "GIVRO.CFG");
  // Content and folder are compared, not the spelling of the name.
  EXPECT_EQ(test_support::Read_File(found), "x");
  EXPECT_EQ(Folder_Part(found), folder.Path());
}

}  // namespace
}  // namespace platform
