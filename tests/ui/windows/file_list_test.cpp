// The picker's path operations over Windows paths.
#include "ui/file_list.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/ui/file_list_fixture.h"

namespace ui {
namespace {

using namespace list_test;

// A spec without a folder takes the start folder, with a backslash added; one that ends in a
// separator gets the mask *.*. Slashes stay as they were typed, and a share path keeps its two
// leading backslashes.
TEST(SplitSpec, WindowsFolderAndMask) {
  const struct {
    std::string spec, startDir, dir, mask;
  } table[] = {
      {"*.ANS", "C:\\BBS", "C:\\BBS\\", "*.ANS"},
      {"C:\\TMP\\", "C:\\BBS", "C:\\TMP\\", "*.*"},
      {"C:\\", "C:\\BBS", "C:\\", "*.*"},
      {"C:\\BBS\\FILES\\DSZ.*", "C:\\", "C:\\BBS\\FILES\\", "DSZ.*"},
      {"C:/BBS/FILES/DSZ.*", "C:\\", "C:/BBS/FILES/", "DSZ.*"},
      {"\\\\server\\share\\*.ZIP", "C:\\", "\\\\server\\share\\", "*.ZIP"},
  };
  for (const auto& row : table) {
    // Neither value is an expected result, so an output that is left unwritten fails the check.
    std::string dir = "unset", mask = "unset";
    Split_Spec(row.spec, row.startDir, dir, mask);
    EXPECT_EQ(dir, row.dir) << row.spec;
    EXPECT_EQ(mask, row.mask) << row.spec;
  }
}

// A drive and a mask list that drive's current folder; a drive that is not there, the start.
TEST_F(FileListTest, DriveAndMaskListTheDrivesCurrentFolder) {
  // The current folder belongs to the whole process, so it is kept here and put back at the end.
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(folder_.Path());
  // The first two characters, such as "C:", leave the folder to be found from the drive alone.
  const std::string drive = folder_.Path().substr(0, 2);
  std::string dir, mask;
  Split_Spec(drive + "*.ZIP", "C:\\START", dir, mask);
  EXPECT_EQ(dir, folder_.Path());
  EXPECT_EQ(mask, "*.ZIP");
  Split_Spec("Q:*.ZIP", "C:\\START", dir, mask);
  EXPECT_EQ(dir, "C:\\START\\");
  EXPECT_EQ(mask, "*.ZIP");
  std::filesystem::current_path(here);
}

// The parent of a drive's root or of a share is that folder itself, so climbing stops there.
// Either separator counts as an ending: "C:/BBS/" gets no second one, and a final '/' is stripped
// like a backslash.
TEST(PathOperations, WindowsSeparatorsAndParents) {
  const struct {
    const char* d;
    const char* parent;
  } table[] = {
      {"C:\\BBS\\FILES\\", "C:\\BBS\\"}, {"C:\\BBS\\", "C:\\"},   {"C:\\", "C:\\"},
      {"C:/BBS/", "C:/"},                {"\\\\srv\\share\\d\\", "\\\\srv\\share\\"},
      {"\\\\srv\\share\\", "\\\\srv\\share\\"},
  };
  for (const auto& row : table) EXPECT_EQ(Parent_Dir(row.d), row.parent) << row.d;

  EXPECT_EQ(Sub_Dir("C:\\BBS\\", "FILES"), "C:\\BBS\\FILES\\");
  EXPECT_EQ(With_Backslash("C:\\BBS"), "C:\\BBS\\");
  EXPECT_EQ(With_Backslash("C:/BBS/"), "C:/BBS/");
  EXPECT_EQ(Strip_Backslash("C:\\BBS\\"), "C:\\BBS");
  EXPECT_EQ(Strip_Backslash("C:\\BBS/"), "C:\\BBS");
}

}  // namespace
}  // namespace ui
