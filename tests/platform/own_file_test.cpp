/*
 * Exercises files that a process holds as its own: a claim makes one under a free name, the end of
 * its owner removes it, and a sweep clears up old ones nobody holds. Claim and Remove return 0 on
 * success, while Remove_Leftovers returns how many files it took.
 */
#include "platform/own_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "platform/record_file.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

using test_support::Write_File;

// Moves the write time into the past, so the sweep's age limit can be met without waiting.
void Age(const std::string& path, int seconds) {
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(seconds));
}

TEST(OwnFileTest, NameHoldsNodeAndProcess) {
  EXPECT_EQ(Own_File_Name("FILES", 3, ".LST"), "FILES3-" + std::to_string(getpid()) + ".LST");
}

// A sweep removes what a crashed process left and nothing a live one holds.
TEST(OwnFileTest, SweepTakesOnlyOldUnheldFiles) {
  test_support::TempFolder folder;
  OwnFile mine;
  ASSERT_EQ(mine.Claim(folder / "FILES1-100.LST"), 0);
  // Old enough to be swept, so only the claim held by mine keeps it.
  Age(mine.Path(), 3600);
  Write_File(folder / "FILES2-200.LST", "crashed");
  Age(folder / "FILES2-200.LST", 3600);
  Write_File(folder / "FILES3-300.LST", "just created, lock not yet taken");
  Write_File(folder / "OTHER.LST", "not ours");
  Age(folder / "OTHER.LST", 3600);

  EXPECT_EQ(Remove_Leftovers(folder.Path(), "FILES", ".LST"), 1);
  EXPECT_TRUE(File_Exists(folder / "FILES1-100.LST"));
  EXPECT_FALSE(File_Exists(folder / "FILES2-200.LST"));
  EXPECT_TRUE(File_Exists(folder / "FILES3-300.LST"));
  EXPECT_TRUE(File_Exists(folder / "OTHER.LST"));
  // The count of 1 also shows that the held file stays even with no age limit.
  EXPECT_EQ(Remove_Leftovers(folder.Path(), "FILES", ".LST", 0), 1) << "no minimum age: the young one goes too";
}

// A name someone else took is passed over for another, and what it names stays as it was
// (a link under the name: in posix/).
TEST(OwnFileTest, ClaimPassesOverATakenNameAndRemoveDeletes) {
  test_support::TempFolder folder;
  Write_File(folder / "TAKEN.LST", "someone's");
  {
    OwnFile file;
    ASSERT_EQ(file.Claim(folder / "TAKEN.LST"), 0);
    EXPECT_TRUE(file.Path().starts_with(folder / "TAKEN-") && file.Path().ends_with(".LST")) << file.Path();
  }
  // The claim under another name has ended by now, and its removal did not touch the taken file.
  EXPECT_EQ(test_support::Read_File(folder / "TAKEN.LST"), "someone's");

  {
    OwnFile scoped;
    ASSERT_EQ(scoped.Claim(folder / "MINE.LST"), 0);
    EXPECT_TRUE(File_Exists(folder / "MINE.LST"));
  }
  EXPECT_FALSE(File_Exists(folder / "MINE.LST")) << "gone with its owner";
  OwnFile file;
  ASSERT_EQ(file.Claim(folder / "MINE.LST"), 0);
  EXPECT_EQ(file.Remove(), 0);
  EXPECT_FALSE(File_Exists(folder / "MINE.LST"));
  // Removing again after the file is gone is no error.
  EXPECT_EQ(file.Remove(), 0);
}

}  // namespace
}  // namespace platform
