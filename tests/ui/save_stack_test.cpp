/*
 * Checks that saved screens come back cell for cell, last one first, from memory as well as from
 * files. The tests take a snapshot, push, usually paint another pattern and pop, so a pop that
 * restores nothing is noticed. Slots count from 1 and Depth names the next free one, so an empty
 * stack has depth 1. Free memory is set by an override that the fixture's TearDown takes back.
 */
#include <filesystem>
#include <string>

#include "platform/free_memory.h"
#include "tests/ui/ui_fixture.h"
#include "ui/boxes.h"
#include "ui/framework.h"
#include "ui/save_stack.h"

namespace ui {
namespace {

using SaveStackTest = UiTest;

// The page as its save file should hold it: character, then attribute, row after row, so 80 by 25
// cells give 4000 bytes.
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
  // Slots count from 1 and the vector from 0: slot 11 is compared with saved[10].
  for (int k = 11; k >= 1; --k) {
    Pop_Screen();
    EXPECT_TRUE(Same_Cells(saved[static_cast<std::size_t>(k - 1)], Snapshot())) << "slot " << k;
  }
  // The file stays for the next save into its slot.
  EXPECT_TRUE(std::filesystem::exists(Program_Folder() + "SAV11.TMP"));
}

TEST_F(SaveStackTest, ShortMemorySendsEvenTheFirstSaveToAFile) {
  // The limit itself still counts as enough; one byte less, below, sends the save to a file.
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
  // Too little for a save in memory, so slot 1 leaves a SAV1.TMP with the old page behind. The
  // override ends before the second save.
  platform::Set_Free_Memory_For_Test(100);
  Push_Screen();
  Pop_Screen();
  platform::Set_Free_Memory_For_Test(std::nullopt);

  Paint_Pattern(5);
  const auto before = Snapshot();
  Push_Screen();
  // The old file is stale now; reading it would show.
  Paint_Pattern(6);
  // A save and a pop one level higher must leave slot 1 marked as held in memory.
  Push_Screen();
  Pop_Screen();
  EXPECT_FALSE(SaveStack.Slots[1].InFile);
  Pop_Screen();
  EXPECT_TRUE(Same_Cells(before, Snapshot()));
}

}  // namespace
}  // namespace ui
