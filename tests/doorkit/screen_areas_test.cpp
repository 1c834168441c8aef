/*
 * Checks saving and restoring parts of the local screen page. The test saves two overlapping
 * areas, overwrites cells, cursor and attribute, then restores and compares, with a recording
 * driver showing whether anything was sent to the caller.
 */
#include <gtest/gtest.h>

#include "doorkit/doorkit.h"
#include "tests/doorkit/recording_drivers.h"

namespace {

TEST(ScreenAreasTest, RestorePutsBackCellsCursorAndAttributeOnTheLocalScreenOnly) {
  doorkit_test::RecordingOutput output;
  doorkit_test::NoKeys input;
  doorkit::InstallDrivers(output, input);
  platform::TextPage& page = doorkit::LocalScreen();
  page.Fill({'.', 7});
  page.At(1, 1) = {'A', 0x1e};
  page.At(80, 25) = {'Z', 0x4f};
  page.CursorColumn = 10;
  page.CursorRow = 12;
  output.Attr = 0x0c;

  const int whole = doorkit::SaveScreenArea(1, 1, 80, 25);
  // Of the 10 by 10 cells asked for, only columns 79 to 80 and rows 24 to 25 exist.
  const int corner = doorkit::SaveScreenArea(79, 24, 10, 10);  // cut at the edge
  EXPECT_NE(whole, corner);
  page.Fill({'#', 0x70});
  page.CursorColumn = page.CursorRow = 1;
  output.Attr = 0x03;
  // Emptied so that later text could come only from the restore.
  output.Sent.clear();

  doorkit::RestoreScreenArea(whole);
  EXPECT_EQ(page.At(1, 1).Char, 'A');
  EXPECT_EQ(page.At(1, 1).Attr, 0x1e);
  EXPECT_EQ(page.At(80, 25).Attr, 0x4f);
  EXPECT_EQ(page.Row_Text(5), std::string(80, '.'));
  EXPECT_EQ(page.CursorColumn, 10);
  EXPECT_EQ(page.CursorRow, 12);
  EXPECT_EQ(output.Restored, 0x0c);
  EXPECT_TRUE(output.Sent.empty());

  // A handle is released by its restore; using it again, or a wrong one, does nothing.
  page.At(1, 1) = {'x', 7};
  doorkit::RestoreScreenArea(whole);
  doorkit::RestoreScreenArea(0);
  doorkit::RestoreScreenArea(99);
  EXPECT_EQ(page.At(1, 1).Char, 'x');
  doorkit::RestoreScreenArea(corner);
  EXPECT_EQ(page.At(80, 25).Char, 'Z');
}

}  // namespace
