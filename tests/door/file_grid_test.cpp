/*
 * Checks the arithmetic behind the grid of offered files: where a cursor key or a tag takes the
 * cursor, where a cell lies on the screen, how a name is shown and how long a download takes.
 * GridLayout is built from the file count alone, so each case makes a fresh one and compares the
 * cell it returns.
 */
#include "door/file_grid.h"

#include <gtest/gtest.h>

#include <vector>

#include "door/file_info.h"

namespace door {
namespace {

constexpr std::uint8_t Up = 72, Down = 80, Left = 75, Right = 77;

TEST(GridLayoutTest, ArrowKeysStayInsideTheFilledCells) {
  struct Case {
    int Count;
    GridCell From;
    std::uint8_t Scan;
    GridCell To;
  };
  // Columns fill ten deep from the left, so 15 files make columns of 10 and 5. Right from (8,1)
  // would meet an empty cell and lands on the last filled one instead, (5,2).
  const std::vector<Case> cases = {
      {10, {4, 1}, Left, {4, 1}},   {10, {4, 1}, Right, {4, 1}},
      {10, {10, 1}, Down, {10, 1}}, {3, {3, 1}, Down, {3, 1}},
      {3, {1, 1}, Up, {1, 1}},      {15, {8, 1}, Right, {5, 2}},
      {15, {5, 2}, Down, {5, 2}},   {15, {5, 2}, Left, {5, 1}},
      {25, {9, 2}, Down, {10, 2}},  {25, {10, 2}, Down, {10, 2}},
      {25, {10, 2}, Right, {5, 3}}, {25, {3, 3}, Right, {3, 3}},
      {25, {3, 2}, 71, {3, 2}},
  };
  for (const Case& c : cases) {
    const GridCell to = GridLayout{c.Count}.Move(c.From, c.Scan);
    EXPECT_EQ(to, c.To) << c.Count << " files, from (" << c.From.Row << "," << c.From.Column << ") scan "
                        << int(c.Scan) << " -> (" << to.Row << "," << to.Column << ")";
  }
}

TEST(GridLayoutTest, SpaceAdvancesDownThenAcrossAndWrapsOnlyWithColumns) {
  struct Case {
    int Count;
    GridCell From, To;
  };
  // With 21 files the third column holds one, 21 - 20, so (1,3) is the last cell and wraps to
  // (1,1).
  const std::vector<Case> cases = {
      {5, {2, 1}, {3, 1}},   {5, {5, 1}, {5, 1}},    // one column: the last file keeps it
      {15, {10, 1}, {1, 2}}, {15, {5, 2}, {1, 1}},   // two columns: the last cell wraps
      {30, {10, 3}, {1, 1}}, {21, {1, 3}, {1, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GridLayout{c.Count}.AdvanceAfterTag(c.From), c.To) << c.Count << " files";
  }
  EXPECT_EQ(GridLayout{21}.Height(3), 1);
  EXPECT_EQ(GridLayout::ScreenColumn(3), 51);
  EXPECT_EQ(GridLayout::ScreenRow(10), 21);
}

TEST(FileGridTextTest, NamesArePaddedAndCasedByTheirTag) {
  EXPECT_EQ(ShortName("/srv/files/DEMO.ZIP"), "DEMO.ZIP    ");
  EXPECT_EQ(ShortName("NOPATH"), "NOPATH      ");
  EXPECT_EQ(ShortName("/a/LONGER_THAN_12.ZIP"), "LONGER_THAN_12.ZIP");
  OfferSlot slot{"/srv/files/Demo\x81.zip", 1, 0};
  EXPECT_EQ(DisplayText(slot), "DEMO\x9A.ZIP   ");
  slot.Tagged = 0;
  EXPECT_EQ(DisplayText(slot), "demo\x81.zip   ");
}

TEST(FileInfoTest, MinutesAreTruncatedAndComputedWithoutOverflow) {
  // 1,000,000 bytes are 8,000,000 bits, 555 seconds at 14400, which gives 9 whole minutes; 107,999
  // bytes fall just short of 60 seconds and give 0.
  EXPECT_EQ(DownloadMinutes(1'000'000, 14400), 9u);
  EXPECT_EQ(DownloadMinutes(1'000'000, 2400), 55u);
  EXPECT_EQ(DownloadMinutes(107'999, 14400), 0u);
  EXPECT_EQ(EstimateSpeed(0), 14400u);
  EXPECT_EQ(EstimateSpeed(33600), 33600u);
  // 3 GiB, past what 32 bits hold.
  EXPECT_EQ(DownloadMinutes(3ull << 30, 14400), (3ull << 30) * 8 / 14400 / 60);
}

}  // namespace
}  // namespace door
