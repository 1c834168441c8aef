#include "platform/own_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/temp_folder.h"

namespace platform {
namespace {

// A link under the name is someone else's too: passed over, and what it leads to untouched.
TEST(OwnFileTest, ClaimPassesOverALinkUnderTheName) {
  test_support::TempFolder folder;
  test_support::Write_File(folder / "VICTIM", "precious");
  ASSERT_EQ(symlink((folder / "VICTIM").c_str(), (folder / "LINKED.LST").c_str()), 0);
  OwnFile file;
  ASSERT_EQ(file.Claim(folder / "LINKED.LST"), 0);
  EXPECT_TRUE(file.Path().starts_with(folder / "LINKED-") && file.Path().ends_with(".LST")) << file.Path();
  EXPECT_EQ(test_support::Read_File(folder / "VICTIM"), "precious");
}

}  // namespace
}  // namespace platform
