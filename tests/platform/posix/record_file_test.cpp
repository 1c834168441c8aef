#include "platform/record_file.h"

#include <gtest/gtest.h>

#include "platform/file_names.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

using test_support::TempFolder;
using test_support::Write_File;

// Two names that differ only in case are two files here (on Windows they are one).
TEST(ExistingNameTest, AcceptsAnotherLetterCase) {
  TempFolder Folder;
  Write_File(Folder / "givro.cfg", "x");
  EXPECT_EQ(Existing_Name(Folder.Path(), "GIVRO.CFG"), Folder / "givro.cfg");
  Write_File(Folder / "GIVRO.CFG", "y");
  EXPECT_EQ(Existing_Name(Folder.Path(), "GIVRO.CFG"), Folder / "GIVRO.CFG");  // exact wins
  EXPECT_EQ(Existing_Name(Folder.Path(), "GIVRO.DAT"), Folder / "GIVRO.DAT");  // for creating
  EXPECT_EQ(Existing_Name("", "GIVRO.DAT"), "GIVRO.DAT");
}

}  // namespace
}  // namespace platform
